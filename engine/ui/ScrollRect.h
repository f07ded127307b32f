#pragma once
// A scroll view: dragging moves the content inside the viewport (the scroll rect's own
// rectangle unless set), clamped so the content always covers the viewport (content smaller
// than the viewport stays at the top left). Let go, it keeps its velocity and slows down by
// `decelerationRate` per second. Give the viewport a RectMask2D to clip what scrolls out.
// Positions are normalised: vertical 1 is the top, 0 the bottom; horizontal 0 is the left.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect final : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    TESSVALE_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of the velocity left after one second

    Event<Vector2> onValueChanged;  // normalised position

    void Reflect(FieldVisitor& v) override;
    void LateUpdate() override;
    void OnDisable() override;

    // Screen pixels per second.
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 value) { velocity_ = value; }
    bool isDragging() const { return dragPointer_ >= 0; }

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

private:
    ScreenRect ViewRect() const;
    // Moves the content by `pixels` on screen.
    void MoveContent(Vector2 pixels);
    // Pulls the content back inside the limits; returns which axes had to move.
    Vector2 Clamp();
    Vector2 ContentScreenPosition() const;

    int dragPointer_ = -1;
    Vector2 pointerStart_;
    Vector2 contentStart_;  // anchored position at the drag's start
    Vector2 velocity_;
    Vector2 previous_;  // content position (screen) at the last LateUpdate
    bool havePrevious_ = false;
};

}  // namespace engine
