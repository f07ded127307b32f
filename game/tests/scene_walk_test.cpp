// The shipped scenes walked through as a player does, by tapping their buttons: menu, intro,
// game, results and back; the tutorial and back; the pause panel; the reload button; the music
// and the mute button on the way.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "game/AudioManager.h"
#include "game/GameController.h"
#include "game/MusicBox.h"
#include "game/PausePanelController.h"
#include "game/tests/SceneWalk.h"

using namespace engine;

namespace {

// Plays through the shipped scenes by tapping buttons and pressing keys, using the helpers of
// SceneWalkTest to open scenes, tap by path and step frames. A walk usually taps, waits with
// StepUntil or StepUntilScene under a time limit, and then checks the scene that came up. The
// music box, the audio manager and the stored mute state carry over from scene to scene, so later
// checks in a walk depend on its earlier steps.
class SceneWalk : public SceneWalkTest {
protected:
    // Gives -1 when there is no music box or no source on it, so a missing track cannot pass for a
    // silent one.
    float MusicVolume() {
        MusicBox* music = MusicBox::instance.Get();
        AudioSource* source = music ? music->GetComponent<AudioSource>() : nullptr;
        return source ? source->volume : -1.0f;
    }
    // Ends every level of the game as soon as it opens, as the blade entering its end point does.
    double FinishGame(double limit) {
        // Runs once per frame. canFail holds the call back until a level is under way, and hitEnd
        // keeps the same level from being ended twice. The wait is over when no controller is
        // left, so a GameController must exist when this is called, or it returns at once.
        return StepUntil([] {
            GameController* controller = GameController::instance.Get();
            if (controller && controller->canFail && !controller->hitEnd) controller->EndPointHit();
            return !controller;
        }, limit);
    }
};

TEST_F(SceneWalk, MenuIntroGameResultsAndHomeAgain) {
    ASSERT_TRUE(Open("MainMenu"));
    EXPECT_EQ(MusicVolume(), 0.0f) << "the music starts silent";
    ExpectCoverOpensAndClears("MainMenu");
    EXPECT_EQ(Application::quality().shadowDistance, 120.0f);
    // The volume is read once in mid-fade. The upper bound of 0.48 proves that the music has not
    // yet reached its full 0.5, which the check a second later expects.
    const float rising = MusicVolume();
    EXPECT_GT(rising, 0.2f) << "the menu fades the music in over two seconds";
    EXPECT_LT(rising, 0.48f);
    StepSeconds(1.0, kFrame);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
    // Kept only to compare addresses at the end: the same box must live through all the scene
    // changes.
    const MusicBox* firstMusic = MusicBox::instance.Get();

    ASSERT_TRUE(Tap("Canvas/Start"));
    EXPECT_EQ(SceneName(), "MainMenu") << "the cover closes before the next scene loads";
    EXPECT_GT(StepUntilScene("Intro"), 0.4);
    ExpectCoverOpensAndClears("Intro");
    EXPECT_FALSE(Tap("Canvas/ScreenButton")) << "the screen button waits for the intro to play";
    ASSERT_TRUE(CloseFullScreenAd()) << "the intro opens with the sponsor's full-screen ad";
    // Find does not return the button while it is hidden, so a result other than null means that
    // the intro has shown it.
    ASSERT_GE(StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 3.0), 0.0);
    // The shown text must not contain the literal word NEWLINE.
    EXPECT_FALSE(GameObject::Find("Canvas/Panel/Body")->GetComponent<Text>()->GetText().find("NEWLINE") !=
                 std::string::npos);
    ASSERT_TRUE(Tap("Canvas/ScreenButton"));
    ASSERT_GE(StepUntilScene("Game"), 0.0);
    ExpectCoverOpensAndClears("Game");
    StepSeconds(2.0, kFrame);
    EXPECT_EQ(MusicVolume(), 0.0f) << "the game fades the music out";

    // The limit of 240 s leaves about 26 s for each of the nine levels.
    ASSERT_GE(FinishGame(240.0), 0.0) << "nine levels end and the results load";
    ASSERT_EQ(SceneName(), "Feedback");
    // The results reveal themselves, then their buttons are enabled.
    ASSERT_GE(StepUntil([] {
        auto* home = GameObject::Find("Canvas/Home");
        return home && home->GetComponent<Button>()->IsInteractable();
    }, 8.0), 0.0);
    ASSERT_TRUE(Tap("Canvas/Home"));
    ASSERT_GE(StepUntilScene("MainMenu"), 0.0);
    // Longer than the two-second fade, so the volume must be back at its full 0.5.
    StepSeconds(2.5, kFrame);
    EXPECT_EQ(GameObject::FindObjectsOfType<MusicBox>().size(), 1u) << "one music track however often the menu opens";
    EXPECT_EQ(MusicBox::instance.Get(), firstMusic);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f) << "and it fades in again";
}

// Leaves a paused scene by the panel's button. The fade to the menu runs in scaled time, so it
// would never end if the time scale stayed 0.
TEST_F(SceneWalk, MenuTutorialAndBackThroughThePausePanel) {
    ASSERT_TRUE(Open("MainMenu"));
    StepSeconds(1.8, kFrame);
    ASSERT_TRUE(Tap("Canvas/Tutorial"));
    ASSERT_GE(StepUntilScene("Tutorial"), 0.0);
    ExpectCoverOpensAndClears("Tutorial");
    ASSERT_TRUE(Tap("Canvas/GameUI/PauseButton"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The panel slides in on unscaled time, so it gets these frames to arrive although the game
    // stands still.
    StepSeconds(0.6, kFrame);
    ASSERT_TRUE(Tap("Canvas/PausePanel/Menu"));
    ASSERT_GE(StepUntilScene("MainMenu"), 0.0) << "the panel's button sets the time scale to 1 so the fade ends";
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Button and key must work on one shared pause state, and the mute set in the pause panel must
// reach the menu's button in another scene.
TEST_F(SceneWalk, PauseByButtonAndKeyDuringALevelThenMenuAndBackIntoTheGame) {
    ASSERT_TRUE(Open("Game"));
    // The instance is tested first because the controller may not exist yet; canFail then tells
    // that the first level is running.
    ASSERT_GE(StepUntil([] { return GameController::instance && GameController::instance->canFail; }, 20.0), 0.0);
    auto* panel = GameObject::FindObjectOfType<PausePanelController>();
    ASSERT_NE(panel, nullptr);

    PressKey(KeyCode::Escape);
    EXPECT_TRUE(panel->shown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    StepSeconds(0.6, kFrame);
    ASSERT_TRUE(Tap("Canvas/PausePanel/Continue"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Had Continue left the panel marked as shown, this press would close it instead of pausing
    // again.
    PressKey(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "after the on-screen Continue, Escape pauses again";
    PressKey(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    ASSERT_TRUE(Tap("Canvas/GameUI/PauseButton"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    StepSeconds(0.6, kFrame);
    ASSERT_TRUE(Tap("Canvas/PausePanel/Mute"));
    EXPECT_TRUE(AudioManager::instance->muted);
    EXPECT_EQ(GameObject::Find("Canvas/PausePanel/Mute/Icon")->GetComponent<Image>()->sprite, "Textures/IconMute");
    ASSERT_TRUE(Tap("Canvas/PausePanel/Menu"));
    ASSERT_GE(StepUntilScene("MainMenu"), 0.0);
    EXPECT_EQ(GameObject::Find("Canvas/Mute/Icon")->GetComponent<Image>()->sprite, "Textures/IconMute")
        << "the menu's mute button shows the stored state";
    StepSeconds(1.8, kFrame);
    ASSERT_TRUE(Tap("Canvas/Mute"));
    EXPECT_FALSE(AudioManager::instance->muted);
    EXPECT_EQ(AudioListener::volume(), 1.0f);

    ASSERT_TRUE(Tap("Canvas/Start"));
    ASSERT_GE(StepUntilScene("Intro"), 0.0);
    Step(1, kFrame);  // the intro hides its screen button as it starts
    ASSERT_TRUE(CloseFullScreenAd());
    // The lower bound proves that the button was really hidden and took more than 1.5 s to show.
    // Without the single step above, it could be found at once.
    ASSERT_GT(StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 4.0), 1.5);
    ASSERT_TRUE(Tap("Canvas/ScreenButton"));
    ASSERT_GE(StepUntilScene("Game"), 0.0);
    EXPECT_GE(StepUntil([] { return GameController::instance && GameController::instance->canFail; }, 20.0), 0.0)
        << "a new game starts its first level";
}

TEST_F(SceneWalk, TheReloadButtonOpensTheFirstSceneAtOnce) {
    ASSERT_TRUE(Open("MainMenu"));
    StepSeconds(1.8, kFrame);
    ASSERT_TRUE(Tap("Canvas/CreditsButton"));
    ASSERT_NE(GameObject::Find("Canvas/Credits"), nullptr);
    ASSERT_TRUE(Tap("Canvas/Credits/Close"));
    EXPECT_EQ(GameObject::Find("Canvas/Credits"), nullptr) << "the credits close again";
    // This is an object named like the scene, not the scene itself. A Ref turns false once its
    // object is destroyed, which a plain pointer could not show.
    const Ref<GameObject> before(GameObject::Find("MainMenu"));
    ASSERT_TRUE(before);
    ASSERT_TRUE(Tap("Canvas/Reload"));
    // No StepUntilScene here: the new scene must already be there when Tap returns. The scene name
    // alone proves nothing, as it is the same before and after, so the lost Ref is the evidence.
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_FALSE(before) << "the tap's frame loaded a fresh first scene, with no fade";
    EXPECT_NE(GameObject::Find("MainMenu"), nullptr);
    EXPECT_EQ(CoverAlpha(), 1.0f);
}

// Takes the route from the menu to a paused game and back with keys and gamepad buttons in place
// of taps.
TEST_F(SceneWalk, KeysAndGamepadButtonsLeadThroughTheMenusToo) {
    ASSERT_TRUE(Open("MainMenu"));
    StepSeconds(1.8, kFrame);
    PressKey(KeyCode::C);
    ASSERT_NE(GameObject::Find("Canvas/Credits"), nullptr);
    PressKey(KeyCode::Escape);
    EXPECT_EQ(GameObject::Find("Canvas/Credits"), nullptr);
    PressKey(KeyCode::M);
    EXPECT_TRUE(AudioManager::instance->muted);
    PressKey(KeyCode::M);
    PressKey(KeyCode::Return);
    ASSERT_GE(StepUntilScene("Intro"), 0.0);
    Step(1, kFrame);
    PressKey(KeyCode::GamepadSouth);
    // The wait gives a wrongly accepted press time to close the cover and load the game, so
    // staying in the intro means that the press was ignored.
    StepSeconds(1.0, kFrame);
    EXPECT_EQ(SceneName(), "Intro") << "the screen button takes no key before it shows";
    ASSERT_GE(StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 4.0), 0.0);
    PressKey(KeyCode::GamepadSouth);
    ASSERT_GE(StepUntilScene("Game"), 0.0);
    ASSERT_GE(StepUntil([] { return GameController::instance && GameController::instance->canFail; }, 20.0), 0.0);
    PressKey(KeyCode::GamepadStart);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Pressed while the game is paused, so this way out must restore the time scale too, or the
    // menu would never load.
    PressKey(KeyCode::Q);
    EXPECT_GE(StepUntilScene("MainMenu"), 0.0);
}

}  // namespace
