/*
 * Reads the blade's height once per LateUpdate and sets both the bar and the caption from it, so
 * the two agree.
 */
#include "game/BladeHeightIndicator.h"

#include <algorithm>

#include "dozer/DozerController.h"
#include "game/OverlayAccess.h"

using namespace engine;

std::string BladeHeightIndicator::Caption(float height, bool targetUp) {
    if (height >= 1.0f) return LocalizedOr("GaugeBladeUp", "Blade up");
    if (height <= 0.0f) return LocalizedOr("GaugeBladeDown", "Blade down");
    return targetUp ? LocalizedOr("GaugeRaising", "Raising blade") : LocalizedOr("GaugeLowering", "Lowering blade");
}

void BladeHeightIndicator::LateUpdate() {
    // The search repeats each frame until a blade is found.
    if (!blade)
        if (auto* dozer = GameObject::FindObjectOfType<DozerController>()) blade = dozer->bladeControl;
    const SimpleBladeControl* b = blade.Get();
    if (!b) return;
    // Clamped so the bar stays within 0 to fullHeight: 0.4 of 200 gives 80 units.
    const float height = std::clamp(b->Height(), 0.0f, 1.0f);
    if (RectTransform* bar = fill.Get()) bar->sizeDelta.y = height * fullHeight;
    if (Text* text = label.Get()) text->SetText(Caption(height, b->currentBladeTargetIsUp));
}
