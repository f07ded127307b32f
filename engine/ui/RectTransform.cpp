/*
 * Works out screen rectangles from the top down. LayoutOf climbs the parents to a root canvas or a
 * parentless object, then Place fits each child into the rectangle and scale returned for its
 * parent. No result is stored here, so each query repeats the climb and sees the current anchors
 * and transforms.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Reflect(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("sizeDelta", sizeDelta);
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    const Vector3 p = transform()->localPosition();
    // Keeps z, since only x and y belong to the anchored position.
    transform()->SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    SetAnchoredPosition({0, 0});
}

RectLayout RectTransform::Place(const RectLayout& parent, const RectTransform* rect, const Transform& transform) {
    const Vector3 local = transform.localPosition();
    const Vector3 localScale = transform.localScale();
    const Vector2 aMin = rect ? rect->anchorMin : Vector2{0, 0};
    const Vector2 aMax = rect ? rect->anchorMax : Vector2{1, 1};
    const Vector2 pivot = rect ? rect->pivot : Vector2{0.5f, 0.5f};
    const Vector2 sizeDelta = rect ? rect->sizeDelta : Vector2{0, 0};
    const ScreenRect& p = parent.rect;
    const float s = parent.scale;
    // The anchors' span inside the parent, in pixels.
    const float ax0 = p.xMin + p.width() * aMin.x, ax1 = p.xMin + p.width() * aMax.x;
    const float ay0 = p.yMin + p.height() * aMin.y, ay1 = p.yMin + p.height() * aMax.y;
    // The pivot: the anchor reference point moved by the anchored position.
    const float px = ax0 + (ax1 - ax0) * pivot.x + local.x * s;
    const float py = ay0 + (ay1 - ay0) * pivot.y + local.y * s;
    // Size delta adds to the anchors' span. With a parent from 0 to 800 at scale 2, both anchors
    // and the pivot at 0.5, a size delta of 100 and local x 10, the span is 0, px is 400 + 20 =
    // 420 and w is 200, giving 320 to 520.
    const float w = ((ax1 - ax0) + sizeDelta.x * s) * localScale.x;
    const float h = ((ay1 - ay0) + sizeDelta.y * s) * localScale.y;
    RectLayout out;
    out.rect = {px - w * pivot.x, py - h * pivot.y, px + w * (1.0f - pivot.x), py + h * (1.0f - pivot.y)};
    // Children get a single scale, taken from x; localScale.y changes this rectangle's height but
    // not their unit.
    out.scale = s * localScale.x;
    return out;
}

RectLayout LayoutOf(const GameObject& object) {
    const Transform& transform = *object.transform();
    // Ends the recursion. A canvas that is not a root falls through and is placed in its parent
    // like other objects.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return canvas->RootLayout();
    const Transform* parent = transform.parent();
    if (!parent) return Canvas::ScreenLayout(1.0f);  // outside any canvas: the screen, unscaled
    return RectTransform::Place(LayoutOf(*parent->gameObject()), object.GetComponent<RectTransform>(), transform);
}

RectLayout RectTransform::Layout() const { return LayoutOf(*gameObject()); }

Vector2 RectTransform::ScreenPivot() const {
    const ScreenRect r = GetScreenRect();
    return {r.xMin + r.width() * pivot.x, r.yMin + r.height() * pivot.y};
}

}  // namespace engine
