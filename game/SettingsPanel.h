#pragma once
// The settings screen (from the main menu and the pause panel): each button changes one
// setting through Change("MusicUp"), Change("Shadows") and so on; the change is stored and
// applied at once, and the buttons' labels show the values in the overlay's language.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "game/GameSettings.h"

class SettingsPanel final : public engine::Behaviour {
    TESSVALE_COMPONENT(SettingsPanel)
public:
    // Scene settings: the labels that show the values.
    engine::Ref<engine::Text> musicText;
    engine::Ref<engine::Text> effectsText;
    engine::Ref<engine::Text> muteText;
    engine::Ref<engine::Text> shadowsText;
    engine::Ref<engine::Text> fullscreenText;
    engine::Ref<engine::Text> resolutionText;
    engine::Ref<engine::Text> frameCapText;
    engine::Ref<engine::Text> controlsText;
    engine::Ref<engine::Text> languageText;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> closeText;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;

    // One of "MusicDown", "MusicUp", "EffectsDown", "EffectsUp", "Mute", "Shadows",
    // "Resolution" (100, 75, 50 %), "FrameCap" (display rate, 60, 30, off), "Fullscreen",
    // "Language"; anything else is logged and ignored.
    void Change(const std::string& what);

    const GameSettings& settings() const { return settings_; }

private:
    void ShowValues();
    GameSettings settings_;
};
