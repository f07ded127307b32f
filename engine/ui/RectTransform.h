#pragma once
// Rectangles of interface elements. A RectTransform sits next to the object's Transform:
// anchors (fractions of the parent's rectangle), a pivot, a size delta and the anchored
// position give the element's rectangle on screen. The anchored position is the Transform's
// local position (x, y), in canvas units, so position tweens and scene files move elements
// the usual way; the Transform's local scale scales the element and its children about the
// pivot. Rectangles are computed from the canvas down, in screen pixels, origin bottom left.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/UiDrawList.h"

namespace engine {

// A rectangle on screen and how many screen pixels one local unit of its children spans.
struct RectLayout {
    ScreenRect rect;
    float scale = 1.0f;
};

class RectTransform final : public Component {
    TESSVALE_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' span, canvas units

    void Reflect(FieldVisitor& v) override;

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Stretches over the parent's whole rectangle (anchors 0..1, no size delta, no offset).
    void StretchToParent();

    // The element's rectangle on screen now, and its children's scale.
    RectLayout Layout() const;
    ScreenRect GetScreenRect() const { return Layout().rect; }
    // Where the pivot stands on screen.
    Vector2 ScreenPivot() const;

    // One element's layout inside its parent's. `rect` null means an object without a
    // RectTransform: it spans its parent (moved by its local position).
    static RectLayout Place(const RectLayout& parent, const RectTransform* rect, const Transform& transform);
};

// The layout of any object inside a canvas (its RectTransform's, or its parent's span).
RectLayout LayoutOf(const GameObject& object);

// Clips its children (drawing and touches) to its own rectangle: a scroll view's viewport.
class RectMask2D final : public Component {
    TESSVALE_COMPONENT(RectMask2D)
};

}  // namespace engine
