#pragma once
// The greeting banner: a main line that is always a localization key, and a sub line that is
// a key too or plain text (the player's name), which language changes then leave alone.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "overlay/OKVLocalizedText.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava::UI {

class KVMessageBanner : public engine::Behaviour {
    TESSVALE_COMPONENT(KVMessageBanner)

public:
    engine::Ref<SimplePanel> thisPanel;
    engine::Ref<engine::Text> mainTextLabel;
    engine::Ref<engine::Text> subTextLabel;
    engine::Ref<OKVLocalizedText> main;
    engine::Ref<OKVLocalizedText> sub;
    float showTime = 3.0f;  // seconds (game time) an auto-hiding message stays

    void Reflect(engine::FieldVisitor& v) override;

    void ShowMessage(const std::string& mainTextKey, const std::string& subTextKey, bool autoHide, bool useKeyForSub);
    void Hide();

private:
    engine::Routine HideAfterShowTime();
};

}  // namespace Orvane::Kestrava::UI
