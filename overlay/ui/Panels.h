#pragma once
// The overlay's small panel kit. Every animation is a tween on the panel's own object, set in
// the overlay's template: Show plays it forward (towards shown), Hide in reverse.
//   SimplePanel            a panel that slides or fades in and out
//   LoadingPanel           a busy indicator that swallows touches while shown
//   ErrorPanel             shows a sign-in failure, swallows touches while shown
//   OverlayFadeController  darkens the screen behind the overlay and blocks touches to the game
//   KVDarkener             a lighter darkener that leaves touches alone
//   AlphaSetsInteractable  a faded-out group stops taking touches, a fading-in one takes them

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Orvane::Kestrava::UI {

class SimplePanel : public engine::Behaviour {
    TESSVALE_COMPONENT(SimplePanel)

public:
    engine::Ref<engine::Tween> showTween;  // none: the tween on the panel's own object
    bool showing = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override { SetTween(); }

    void SetTween();
    void Show();
    void Hide();
    void Toggle();
};

class LoadingPanel : public engine::Behaviour {
    TESSVALE_COMPONENT(LoadingPanel)

public:
    engine::Ref<engine::Tween> showTween;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Awake() override;
    void Show();
    void Hide();
};

class ErrorPanel : public engine::Behaviour {
    TESSVALE_COMPONENT(ErrorPanel)

public:
    engine::Ref<engine::Tween> showTween;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Text> errorLabel;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override { FindParts(); }

    void Show(const std::string& errorMessage);
    void Hide();

private:
    void FindParts();
};

class OverlayFadeController : public engine::Behaviour {
    TESSVALE_COMPONENT(OverlayFadeController)

public:
    engine::Ref<engine::Tween> fadeTween;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Image> darkImage;

    void Reflect(engine::FieldVisitor& v) override;
    void Darken();
    void Undarken();
    bool darkened() const { return darkened_; }

private:
    bool darkened_ = false;
};

class KVDarkener : public engine::Behaviour {
    TESSVALE_COMPONENT(KVDarkener)

public:
    engine::Ref<engine::Tween> tween;

    void Reflect(engine::FieldVisitor& v) override;
    void Darken();
    void UnDarken();
};

class AlphaSetsInteractable : public engine::Behaviour {
    TESSVALE_COMPONENT(AlphaSetsInteractable)

public:
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Start() override;
    void Update() override;
};

}  // namespace Orvane::Kestrava::UI
