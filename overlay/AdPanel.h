#pragma once
// Shows and hides an ad window that stays active: the alpha tween on its object fades it in
// (forward) or out (reverse), and its canvas group takes touches only while it is shown.

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Orvane::Kestrava {

inline void SetAdPanelShown(engine::GameObject* panel, bool shown) {
    if (!panel) return;
    if (auto* group = panel->GetComponent<engine::CanvasGroup>()) {
        group->blocksRaycasts = shown;
        group->interactable = shown;
        if (!panel->GetComponent<engine::TweenAlpha>()) group->alpha = shown ? 1.0f : 0.0f;
    }
    if (auto* fade = panel->GetComponent<engine::TweenAlpha>()) fade->Play(shown, false);
}

}  // namespace Orvane::Kestrava
