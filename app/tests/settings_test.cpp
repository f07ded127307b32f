// The settings screen played through its buttons: changes show, apply at once (a language
// switch relabels the screen), are kept in the preference store and come back after a
// restart, the overlay's language included; the pause panel reaches the screen too.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "engine/audio/AudioSource.h"
#include "engine/testing/TempDir.h"

namespace {

using engine::AudioListener;
using engine::AudioMix;

GameRunOptions InMainMenu(const std::string& dataDir) {
    GameRunOptions options;
    options.scene = "MainMenu";
    options.dataDir = dataDir;
    return options;
}

constexpr const char* kOpenFromMenu = R"(
wait scene MainMenu
wait tappable Canvas/SettingsButton timeout 10s
tap Canvas/SettingsButton
wait tappable Canvas/Settings/Close timeout 5s
)";

// Both runs keep their preferences in one folder, as two starts of the game do: the second
// run is the restart.
TEST(Settings, ChangesApplyAtOnceAndSurviveARestart) {
    const engine::testing::TempDir data{"settings-data"};
    const std::string dataDir = data.Path().string();
    const GameRun first = RunGameScript(std::string(kOpenFromMenu) + R"(
wait text Canvas/Settings/Music/Value "Music 80%" timeout 2s
tap Canvas/Settings/Music/Down
wait text Canvas/Settings/Music/Value "Music 70%" timeout 2s
tap Canvas/Settings/Effects/Up
wait 0.2s
expect text Canvas/Settings/Effects/Value "Effects 100%"
tap Canvas/Settings/Effects/Down
wait text Canvas/Settings/Effects/Value "Effects 90%" timeout 2s
tap Canvas/Settings/Shadows
wait text Canvas/Settings/Shadows/Label "Shadows: Off" timeout 2s
tap Canvas/Settings/Language
wait text Canvas/Settings/Language/Label "Idioma: Español" timeout 2s
expect text Canvas/Settings/Title "Ajustes"
expect text Canvas/Settings/Shadows/Label "Sombras: No"
tap Canvas/Settings/Mute
wait text Canvas/Settings/Mute/Label "Sonido: silenciado" timeout 2s
tap Canvas/Settings/Close
wait tappable Canvas/Start timeout 2s
quit
)",
                                        InMainMenu(dataDir));
    ASSERT_TRUE(first.passed) << first.message;
    EXPECT_FLOAT_EQ(AudioListener::mixVolume(AudioMix::Music), 0.7f);
    EXPECT_FLOAT_EQ(AudioListener::mixVolume(AudioMix::Effects), 0.9f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);

    // Forget what is applied; the restart must apply the stored values by itself.
    AudioListener::SetMixVolume(AudioMix::Music, 1.0f);
    AudioListener::SetMixVolume(AudioMix::Effects, 1.0f);
    AudioListener::SetVolume(1.0f);
    const GameRun second = RunGameScript(std::string(kOpenFromMenu) + R"(
wait text Canvas/Settings/Music/Value "Música 70%" timeout 2s
expect text Canvas/Settings/Effects/Value "Efectos 90%"
expect text Canvas/Settings/Shadows/Label "Sombras: No"
expect text Canvas/Settings/Language/Label "Idioma: Español"
expect text Canvas/Settings/Mute/Label "Sonido: silenciado"
quit
)",
                                         InMainMenu(dataDir));
    ASSERT_TRUE(second.passed) << second.message;
    EXPECT_FLOAT_EQ(AudioListener::mixVolume(AudioMix::Music), 0.7f);
    EXPECT_FLOAT_EQ(AudioListener::mixVolume(AudioMix::Effects), 0.9f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

TEST(Settings, ThePausePanelOpensThemAndTheGameGoesOn) {
    const GameRun run = RunGameScript(R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
tap Canvas/GameUI/PauseButton
wait tappable Canvas/PausePanel/Settings timeout 5s
tap Canvas/PausePanel/Settings
wait tappable Canvas/Settings/Fullscreen timeout 5s
tap Canvas/Settings/Fullscreen
wait text Canvas/Settings/Fullscreen/Label "Fullscreen: On" timeout 2s
tap Canvas/Settings/Close
wait tappable Canvas/PausePanel/Continue timeout 2s
tap Canvas/PausePanel/Continue
wait tappable Canvas/GameUI/PauseButton timeout 5s
quit
)");
    EXPECT_TRUE(run.passed) << run.message;
}

}  // namespace
