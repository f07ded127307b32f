#pragma once
// The overlay's floating main button: appears and disappears through the animator states
// "LoginButtonAppear" and "LoginButtonDisappear" on its own object, takes touches only while
// shown, and shows the signed-in player's initials.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Orvane::Kestrava::UI {

class KestravaButton : public engine::Behaviour {
    TESSVALE_COMPONENT(KestravaButton)

public:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _buttonImage;
    engine::Ref<engine::Text> _initialsText;
    engine::Ref<engine::Tween> _initialsTween;
    bool visible = false;

    void Reflect(engine::FieldVisitor& v) override;

    void SetTouchable(bool touchable);
    void SetInitialsText(const std::string& initials);
    void ShowInitials();
    void HideInitials();
    void PlayAppearAnimation();
    void PlayDisappearAnimation();
};

}  // namespace Orvane::Kestrava::UI
