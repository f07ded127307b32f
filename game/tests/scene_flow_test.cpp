// The scene changer's cover and fade-and-load, and the pause panel.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/GlobalData.h"
#include "game/PausePanelController.h"
#include "game/SceneChanger.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

// Runs the scene changer and the pause panel in a bare "Game" scene whose cover, fade and panel
// the constructor builds. The tests step real time in 0.02 s frames and watch the cover's alpha,
// the time scale and the active scene's name. Time scale and GlobalData are global state, so a
// test sets what it relies on.
class SceneFlowTest : public GameTest {
protected:
    SceneChanger* changer = nullptr;
    CanvasGroup* cover = nullptr;
    PausePanelController* pause = nullptr;

    SceneFlowTest() {
        engine().scenes().LoadBuildList();
        engine().scenes().NewEmptyScene("Game");
        GameObject* root = GameObject::Create("SceneChanger");
        // The root stays inactive until the changer has its fade, so nothing on it wakes half set
        // up. The cover starts at alpha 0, so the opaque cover the first test expects must come
        // from the running code.
        root->SetActive(false);
        GameObject* coverObject = GameObject::Create("Cover");
        coverObject->transform()->SetParent(root->transform());
        cover = coverObject->AddComponent<CanvasGroup>();
        cover->alpha = 0.0f;
        auto* fade = coverObject->AddComponent<TweenAlpha>();
        fade->from = 1.0f;
        fade->to = 0.0f;
        fade->duration = 0.5f;
        changer = root->AddComponent<SceneChanger>();
        changer->fade = fade;
        root->SetActive(true);
        GameObject* panel = GameObject::Create("PausePanel");
        panel->AddComponent<TweenPosition>()->to = {0, 100, 0};
        pause = panel->AddComponent<PausePanelController>();
        GlobalData::Reset();
    }
    std::string SceneName() { return engine().scenes().activeScene()->name; }
};

// Still opaque at 0.9 s and clear at 1.7 s: a hold of a second plus the half-second fade ends at
// 1.5 s, between the two checks.
TEST_F(SceneFlowTest, CoverIsOpaqueAtStartAndClearsAfterASecond) {
    EXPECT_EQ(cover->alpha, 1.0f);
    StepSeconds(0.9, 0.02);
    EXPECT_EQ(cover->alpha, 1.0f);
    StepSeconds(0.8, 0.02);
    EXPECT_EQ(cover->alpha, 0.0f);
}

TEST_F(SceneFlowTest, PauseFreezesTimeAndItsSceneButtonStillLeads) {
    GlobalData::disablePause = true;
    pause->Pause();
    EXPECT_EQ(Time::timeScale(), 1.0f) << "pause is disabled while a level ends";
    GlobalData::disablePause = false;
    pause->Pause();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    StepSeconds(1.1, 0.02);  // the panel's tween lasts a second
    EXPECT_FLOAT_EQ(pause->transform()->localPosition().y, 100.0f) << "the panel slides in on unscaled time";
    pause->GoToScene("Feedback");  // sets the time scale to 1, else the scaled fade never ends
    StepSeconds(0.7, 0.02);
    EXPECT_EQ(SceneName(), "Feedback");
}

// 5 s at scale 0.01 advance the fade by only 0.05 s. The 0.6 s at full scale bring it to 0.65 s,
// past the 0.5 s it needs.
TEST_F(SceneFlowTest, FadeAndLoadWaitsInScaledTime) {
    Time::SetTimeScale(0.01f);
    changer->LoadScene("Feedback");
    StepSeconds(5.0, 0.02);
    EXPECT_EQ(SceneName(), "Game") << "at 0.01 the half-second fade takes fifty seconds";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.6, 0.02);
    EXPECT_EQ(SceneName(), "Feedback");
}

}  // namespace
