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

// The bindings screen by taps and key presses: a free key binds, a taken one swaps (said on
// screen), the game's own keys are refused; the bindings and the graphics settings hold after
// a restart, and the rebound help key opens the help in play, listing the keys as bound.
TEST(Settings, RebindingsAndGraphicsSettingsHoldAfterARestartAndWorkInPlay) {
    const engine::testing::TempDir data{"bindings-data"};
    const std::string dataDir = data.Path().string();
    const GameRun first = RunGameScript(std::string(kOpenFromMenu) + R"(
tap Canvas/Settings/Resolution
wait text Canvas/Settings/Resolution/Label "Resolution: 75%" timeout 2s
tap Canvas/Settings/FrameCap
wait text Canvas/Settings/FrameCap/Label "Frame cap: 60" timeout 2s
tap Canvas/Settings/Controls
wait tappable Canvas/Bindings/Rows/Help timeout 2s
expect text Canvas/Bindings/Rows/Help/Label "Help:  H"
tap Canvas/Bindings/Rows/Help
wait text Canvas/Bindings/Message "press a key" timeout 2s
key press J
wait text Canvas/Bindings/Rows/Help/Label "Help:  J" timeout 2s
tap Canvas/Bindings/Rows/DriveForward
wait text Canvas/Bindings/Rows/DriveForward/Label "..." timeout 2s
key press Alpha1
wait text Canvas/Bindings/Message "1: kept for the game's own use" timeout 2s
expect text Canvas/Bindings/Rows/DriveForward/Label "Drive forward:  W"
tap Canvas/Bindings/Rows/TwistRight
wait text Canvas/Bindings/Rows/TwistRight/Label "..." timeout 2s
key press Escape
wait text Canvas/Bindings/Message "Escape moved here from Pause, which now has C / P / Pad Start" timeout 2s
expect text Canvas/Bindings/Rows/TwistRight/Label "Twist right:  Escape"
expect text Canvas/Bindings/Rows/Pause/Label "Pause:  C / P / Pad Start"
expect object Canvas/Bindings
key press Escape
wait tappable Canvas/Settings/Controls timeout 2s
quit
)",
                                        InMainMenu(dataDir));
    ASSERT_TRUE(first.passed) << first.message;

    GameRunOptions play;
    play.dataDir = dataDir;
    play.level = "DigTrench";
    const GameRun second = RunGameScript(R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
wait text Canvas/GameUI/HelpHint "J: keys and help" timeout 2s
key press H
wait 0.2s
key press J
wait active Canvas/HelpPanel timeout 2s
expect text Canvas/HelpPanel/Keys "J    show / hide this help"
expect text Canvas/HelpPanel/Keys "Z / Keypad 4,  Escape    twist the blade"
key press C
wait tappable Canvas/PausePanel/Settings timeout 5s
tap Canvas/PausePanel/Settings
wait text Canvas/Settings/Resolution/Label "Resolution: 75%" timeout 5s
expect text Canvas/Settings/FrameCap/Label "Frame cap: 60"
tap Canvas/Settings/Controls
wait tappable Canvas/Bindings/Defaults timeout 2s
tap Canvas/Bindings/Defaults
wait text Canvas/Bindings/Rows/Help/Label "Help:  H" timeout 2s
expect text Canvas/Bindings/Rows/Pause/Label "Pause:  Escape / P / Pad Start"
quit
)",
                                         play);
    ASSERT_TRUE(second.passed) << second.message;
}

// The help, its hint and the blade gauge follow a language chosen from the pause panel.
TEST(Settings, TheHelpSpeaksTheChosenLanguage) {
    GameRunOptions play;
    play.level = "DigTrench";
    const GameRun run = RunGameScript(R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
expect text Canvas/GameUI/HelpHint "H: keys and help"
tap Canvas/GameUI/PauseButton
wait tappable Canvas/PausePanel/Settings timeout 5s
tap Canvas/PausePanel/Settings
wait tappable Canvas/Settings/Language timeout 5s
tap Canvas/Settings/Language
wait text Canvas/Settings/Language/Label "Idioma: Español" timeout 2s
tap Canvas/Settings/Close
wait tappable Canvas/PausePanel/Continue timeout 2s
tap Canvas/PausePanel/Continue
wait text Canvas/GameUI/HelpHint "H: teclas y ayuda" timeout 5s
expect text Canvas/GameUI/BladeGauge/Caption "Pala arriba"
key press H
wait active Canvas/HelpPanel timeout 2s
expect text Canvas/HelpPanel/Title "Controles"
expect text Canvas/HelpPanel/Keys "W,  S    avanzar, retroceder"
expect text Canvas/HelpPanel/Keys "Ajustes, Controles: tus propias teclas"
quit
)",
                                      play);
    EXPECT_TRUE(run.passed) << run.message;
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
