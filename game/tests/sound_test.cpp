// Sounds by name, the stored mute switch, the one music box of a run.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/AudioManager.h"
#include "game/MusicBox.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

// Checks the audio manager's lookup by name, its mute switch and the rule that one manager and one
// music box survive. MakeManager builds a manager with a single silent sound, "Wind", and a mute
// image. Calling it again makes a rival manager, which the last test uses.
class SoundTest : public GameTest {
protected:
    AudioManager* MakeManager(float windSeconds = 2.0f) {
        GameObject* object = GameObject::Create("Audio");
        object->SetActive(false);  // fill the table before the manager wakes
        auto* manager = object->AddComponent<AudioManager>();
        Sound wind;
        wind.name = "Wind";
        wind.clip.Set(AudioClip::CreateSilent("wind", windSeconds));
        manager->sounds = {wind};
        manager->mutedSprite = "UI/Muted";
        manager->notMutedSprite = "UI/Sound";
        manager->muteImage = GameObject::Create("MuteButton")->AddComponent<Image>();
        object->SetActive(true);
        return manager;
    }
};

// The clip lasts 2 s. The second Play comes at 1 s and must leave the position alone: after 2.1 s
// the clip is over, while a restart would have kept it playing until 3 s.
TEST_F(SoundTest, PlayingASoundThatStillPlaysNeitherRestartsNorDoublesIt) {
    AudioManager* manager = MakeManager();
    manager->Play("Wind");
    StepSeconds(1.0, 0.05);
    AudioSource* source = manager->sounds[0].source.Get();
    const float position = source->time();
    manager->Play("Wind");
    EXPECT_FLOAT_EQ(source->time(), position);
    EXPECT_TRUE(source->isPlaying());
    StepSeconds(1.1, 0.05);
    EXPECT_FALSE(source->isPlaying());
    // Lookup is by the sound's name and case matters: the entry is "Wind", and the clip's own name
    // "wind" does not count.
    manager->Play("wind");
    manager->Stop("Thunder");
    EXPECT_TRUE(log.Contains("Sound: wind not found!"));
    EXPECT_TRUE(log.Contains("Sound: Thunder not found!"));
}

// The stored value 0 means muted and 1 means audible. It is written before the manager is made
// because the manager reads it as it wakes.
TEST_F(SoundTest, StoredMuteStateSilencesANewRunAndToggleStoresIt) {
    PlayerPrefs::SetInt("MuteState", 0);
    AudioManager* manager = MakeManager();
    EXPECT_TRUE(manager->muted);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(manager->muteImage->sprite, "UI/Muted");
    manager->ToggleMute();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(manager->muteImage->sprite, "UI/Sound");
    // The default of -1 tells a missing entry from a stored one.
    EXPECT_EQ(PlayerPrefs::GetInt("MuteState", -1), 1);
}

TEST_F(SoundTest, SecondManagerAndSecondMusicBoxRemoveThemselves) {
    AudioManager* first = MakeManager();
    // Held by a Ref because the object is about to go; the check below accepts it either already
    // gone or marked as destroyed.
    const Ref<GameObject> second = MakeManager()->gameObject();
    GameObject* music = GameObject::Create("Music");
    music->AddComponent<MusicBox>();
    Step();
    EXPECT_EQ(AudioManager::instance.Get(), first);
    EXPECT_TRUE(!second || second->IsDestroyed()) << "the second manager's object goes";

    engine().scenes().NewEmptyScene("MainMenu");  // the music survives the change
    GameObject::Create("Music")->AddComponent<MusicBox>();
    Step();
    EXPECT_EQ(GameObject::FindObjectsOfType<MusicBox>().size(), 1u);
    // The survivor must be the box from before the scene change, not the new one.
    EXPECT_EQ(MusicBox::instance->gameObject(), music);
}

}  // namespace
