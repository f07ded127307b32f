/*
 * Turns button names into changes of the stored game settings and writes the results onto the
 * labels. Every change follows one path: load the stored settings, alter one value, save, apply,
 * then redraw all the labels. Label texts come through LocalizedOr, so the panel also works in
 * English in a scene without an overlay.
 */
#include "game/SettingsPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/AudioManager.h"
#include "game/OverlayAccess.h"
#include "game/OverlayHooks.h"

using namespace engine;

namespace {

std::string Label(const char* key, const char* english) { return LocalizedOr(key, english); }

std::string OnOff(bool on) { return on ? Label("SettingsOn", "On") : Label("SettingsOff", "Off"); }

// Multiplies before dividing, since integer division would otherwise give 0 for every volume below
// the maximum. A volume equal to kVolumeSteps shows 100%.
std::string Percent(int tenths) { return std::to_string(tenths * 100 / GameSettings::kVolumeSteps) + "%"; }

void SetLabel(const Ref<Text>& label, std::string value) {
    if (label) label->SetText(std::move(value));
}

}  // namespace

void SettingsPanel::Reflect(FieldVisitor& v) {
    v("musicText", musicText);
    v("effectsText", effectsText);
    v("muteText", muteText);
    v("shadowsText", shadowsText);
    v("fullscreenText", fullscreenText);
    v("resolutionText", resolutionText);
    v("frameCapText", frameCapText);
    v("controlsText", controlsText);
    v("languageText", languageText);
    v("titleText", titleText);
    v("closeText", closeText);
}

// Reloads on every opening, so the labels show what is stored now and not what this panel last
// held.
void SettingsPanel::OnEnable() {
    settings_ = GameSettings::Load();
    ShowValues();
}

void SettingsPanel::Change(const std::string& what) {
    settings_ = GameSettings::Load();  // the mute button elsewhere may have changed it
    // Volumes stop at both ends: MusicDown at 0 stays at 0, and MusicUp at kVolumeSteps stays
    // there.
    auto step = [](int& volume, int by) { volume = std::clamp(volume + by, 0, GameSettings::kVolumeSteps); };
    if (what == "MusicDown")
        step(settings_.musicVolume, -1);
    else if (what == "MusicUp")
        step(settings_.musicVolume, 1);
    else if (what == "EffectsDown")
        step(settings_.effectsVolume, -1);
    else if (what == "EffectsUp")
        step(settings_.effectsVolume, 1);
    else if (what == "Mute")
        settings_.muted = !settings_.muted;
    else if (what == "Shadows")
        settings_.shadows = !settings_.shadows;
    else if (what == "Resolution")
        settings_.resolutionPercent = settings_.resolutionPercent == 100  ? 75
                                      : settings_.resolutionPercent == 75 ? 50
                                                                          : 100;
    else if (what == "FrameCap")
        settings_.frameCap = settings_.frameCap < 0     ? 60
                             : settings_.frameCap == 60 ? 30
                             : settings_.frameCap == 30 ? 0
                                                        : -1;
    else if (what == "Fullscreen")
        settings_.fullscreen = !settings_.fullscreen;
    else if (what == "Language") {
        // A negative language means none has been chosen here, so the toggle starts from the one
        // the overlay shows. With -1 stored and the overlay on 1, the press stores 0; with no
        // overlay, -1 counts as 0 and the press stores 1.
        int shown = settings_.language;
        if (shown < 0) {
            const auto* overlay = GameObject::FindObjectOfType<GameLanguageSwitch>();
            shown = overlay ? overlay->languageIndex() : 0;
        }
        settings_.language = shown == 1 ? 0 : 1;
    } else {
        Log::Warn("Settings: no setting called \"{}\"", what);
        // Returns before the sound and the save, so an unknown name changes nothing.
        return;
    }
    PlaySound("Button Press");
    settings_.Save();
    settings_.Apply();
    // Redrawn last, and in full, because a language change affects every label, not only the
    // pressed button's.
    ShowValues();
}

void SettingsPanel::ShowValues() {
    SetLabel(titleText, Label("SettingsTitle", "Settings"));
    SetLabel(closeText, Label("SettingsClose", "Close"));
    SetLabel(musicText, Label("SettingsMusic", "Music") + " " + Percent(settings_.musicVolume));
    SetLabel(effectsText, Label("SettingsEffects", "Effects") + " " + Percent(settings_.effectsVolume));
    SetLabel(muteText,
             settings_.muted ? Label("SettingsMuted", "Sound: Muted") : Label("SettingsSoundOn", "Sound: On"));
    SetLabel(shadowsText, Label("SettingsShadows", "Shadows") + ": " + OnOff(settings_.shadows));
    SetLabel(fullscreenText, Label("SettingsFullscreen", "Fullscreen") + ": " + OnOff(settings_.fullscreen));
    SetLabel(resolutionText,
             Label("SettingsResolution", "Resolution") + ": " + std::to_string(settings_.resolutionPercent) + "%");
    // Off here means uncapped: 0 shows "Off", 60 shows "60" and a negative value shows the display
    // rate text.
    const std::string cap = settings_.frameCap < 0    ? Label("SettingsDisplayRate", "display rate")
                            : settings_.frameCap == 0 ? Label("SettingsOff", "Off")
                                                      : std::to_string(settings_.frameCap);
    SetLabel(frameCapText, Label("SettingsFrameCap", "Frame cap") + ": " + cap);
    SetLabel(controlsText, Label("SettingsControls", "Controls"));
    // Uses the overlay's language while none is stored; if there is no overlay either, the value
    // stays negative and the label reads English.
    int language = settings_.language;
    if (language < 0)
        if (const auto* overlay = GameObject::FindObjectOfType<GameLanguageSwitch>())
            language = overlay->languageIndex();
    // Each language by its own name, so a player can find theirs whatever is shown.
    SetLabel(languageText, Label("SettingsLanguage", "Language") + (language == 1 ? ": Español" : ": English"));
}
