/*
 * Keeps a shared list of enabled canvases and works out how canvas units map to screen pixels.
 * OnEnable puts a canvas in the list, OnDisable and the destructor take it out, and
 * RootCanvasesInOrder filters and sorts what is left. Sizes and layouts derive from one scale,
 * which the scaler beside the canvas computes.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
ComponentList<Canvas>& Canvases() {
    static ComponentList<Canvas> list;
    return list;
}
uint64_t nextSerial = 1;
}  // namespace

void Canvas::Reflect(FieldVisitor& v) { v("sortOrder", sortOrder); }

void Canvas::OnEnable() {
    // A canvas enabled again gets a new serial, so it moves after the others that share its sort
    // order.
    serial_ = nextSerial++;
    Canvases().Add(this);
}
void Canvas::OnDisable() { Canvases().Remove(this); }
Canvas::~Canvas() { Canvases().Remove(this); }

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    const Vector2Int screen = CurrentScreenSize();
    return scaler->ScaleFor({float(screen.x), float(screen.y)});
}

Vector2 Canvas::size() const {
    const Vector2Int screen = CurrentScreenSize();
    const float s = scaleFactor();
    return {float(screen.x) / s, float(screen.y) / s};
}

bool Canvas::isRootCanvas() const {
    // A disabled outer canvas does not count, so the one inside it acts as a root.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* outer = t->gameObject()->GetComponent<Canvas>(); outer && outer->enabled()) return false;
    return true;
}

RectLayout Canvas::ScreenLayout(float scale) {
    const Vector2Int screen = CurrentScreenSize();
    return {{0.0f, 0.0f, float(screen.x), float(screen.y)}, scale};
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
    std::vector<Canvas*> out;
    for (Canvas* canvas : Canvases().items())
        if (canvas->IsActiveAndEnabled() && !canvas->IsDestroyed() && canvas->isRootCanvas()) out.push_back(canvas);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // Serials differ, so no two listed canvases tie and the unstable sort still gives a fixed
        // order.
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->serial_ < b->serial_;
    });
    return out;
}

void CanvasScaler::Reflect(FieldVisitor& v) {
    v("uiScaleMode", uiScaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    // The floor keeps size() and pixelSize() from dividing by zero.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    // Blend the width and height ratios in log space, so halfway between 2x and 0.5x is 1x.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // 3840x1080 against 1920x1080 gives logs 1 and 0; a match of 0.5 yields 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
