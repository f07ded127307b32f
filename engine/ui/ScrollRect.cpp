/*
 * Moves a content rectangle under a viewport by drag, by leftover velocity or by a normalised
 * position. Pointer positions, limits and velocity are in screen pixels while the content's
 * position is in its parent's units, so pixel movements are divided by PositionScale. OnDrag
 * places the content, and LateUpdate later clamps it, derives the velocity from how far it moved
 * on screen and raises onValueChanged. After release, LateUpdate spends that velocity.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

namespace {
// Pixels per local unit of the content's position (its parent's scale).
float PositionScale(const RectTransform& content) {
    const Transform* parent = content.transform()->parent();
    const float s = parent ? LayoutOf(*parent->gameObject()).scale : 1.0f;
    // Callers divide by this, so a parent scaled to 0 counts as 1.
    return s > 0.0f ? s : 1.0f;
}
}  // namespace

void ScrollRect::Reflect(FieldVisitor& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
}

ScreenRect ScrollRect::ViewRect() const {
    if (const RectTransform* view = viewport.Get()) return view->GetScreenRect();
    return LayoutOf(*gameObject()).rect;
}

Vector2 ScrollRect::ContentScreenPosition() const {
    const ScreenRect r = content->GetScreenRect();
    return {r.xMin, r.yMax};
}

void ScrollRect::MoveContent(Vector2 pixels) {
    if (!content) return;
    const float s = PositionScale(*content);
    content->SetAnchoredPosition(content->anchoredPosition() + Vector2(pixels.x / s, pixels.y / s));
}

Vector2 ScrollRect::Clamp() {
    if (!content) return {};
    const ScreenRect view = ViewRect(), c = content->GetScreenRect();
    Vector2 move;
    // Content wider or taller than the view must cover it; smaller content keeps to the
    // top left.
    if (c.width() >= view.width()) {
        // With a view from 0 to 100, content at 20 to 320 leaves a gap on the left and moves by
        // -20; content at -250 to 50 leaves one on the right and moves by +50.
        if (c.xMin > view.xMin)
            move.x = view.xMin - c.xMin;
        else if (c.xMax < view.xMax)
            move.x = view.xMax - c.xMax;
    } else {
        move.x = view.xMin - c.xMin;
    }
    if (c.height() >= view.height()) {
        if (c.yMin > view.yMin)
            move.y = view.yMin - c.yMin;
        else if (c.yMax < view.yMax)
            move.y = view.yMax - c.yMax;
    } else {
        move.y = view.yMax - c.yMax;
    }
    // Drops rounding residue, because LateUpdate takes a nonzero move as hitting an edge and stops
    // that axis.
    if (std::fabs(move.x) < 1e-3f) move.x = 0.0f;
    if (std::fabs(move.y) < 1e-3f) move.y = 0.0f;
    if (move.x != 0.0f || move.y != 0.0f) MoveContent(move);
    return move;
}

float ScrollRect::verticalNormalizedPosition() const {
    if (!content) return 0.0f;
    const ScreenRect view = ViewRect(), c = content->GetScreenRect();
    const float hidden = c.height() - view.height();
    // With nothing hidden the position counts as the top, and the division below is avoided.
    if (hidden <= 1e-3f) return 1.0f;
    // For a view from 0 to 100 and content 300 tall, 200 is hidden: a content yMin of -200 lines
    // up the tops and gives 1, a yMin of 0 gives 0.
    return std::clamp((view.yMin - c.yMin) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    if (!content) return;
    const ScreenRect view = ViewRect(), c = content->GetScreenRect();
    const float hidden = c.height() - view.height();
    if (hidden <= 0.0f) return;
    // The inverse of the getter: with 200 hidden and the view's yMin at 0, a value of 0.25 puts
    // the content's yMin at -50.
    const float targetMin = view.yMin - std::clamp(value, 0.0f, 1.0f) * hidden;
    MoveContent({0.0f, targetMin - c.yMin});
}

float ScrollRect::horizontalNormalizedPosition() const {
    if (!content) return 0.0f;
    const ScreenRect view = ViewRect(), c = content->GetScreenRect();
    const float hidden = c.width() - view.width();
    if (hidden <= 1e-3f) return 0.0f;
    return std::clamp((view.xMin - c.xMin) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    if (!content) return;
    const ScreenRect view = ViewRect(), c = content->GetScreenRect();
    const float hidden = c.width() - view.width();
    if (hidden <= 0.0f) return;
    const float targetMin = view.xMin - std::clamp(value, 0.0f, 1.0f) * hidden;
    MoveContent({targetMin - c.xMin, 0.0f});
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
    // The first finger owns the drag; others are ignored until it ends.
    if (!content || dragPointer_ >= 0) return;
    dragPointer_ = event.pointerId;
    velocity_ = {};
    pointerStart_ = event.position;
    contentStart_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    if (!content || event.pointerId != dragPointer_) return;
    const float s = PositionScale(*content);
    Vector2 offset = event.position - pointerStart_;
    if (!horizontal) offset.x = 0.0f;
    if (!vertical) offset.y = 0.0f;
    // Placed from the drag's start, not by adding up deltas, so after overshooting an edge by 40
    // pixels the content waits until the finger has come back those 40.
    content->SetAnchoredPosition(contentStart_ + Vector2(offset.x / s, offset.y / s));
    Clamp();
}

void ScrollRect::OnEndDrag(const PointerEventData& event) {
    // The velocity is left alone here, as LateUpdate uses it for the glide.
    if (event.pointerId == dragPointer_) dragPointer_ = -1;
}

void ScrollRect::OnDisable() {
    dragPointer_ = -1;
    velocity_ = {};
    // The first LateUpdate after this only records the position, so a move made in between yields
    // no speed and no event.
    havePrevious_ = false;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime();
    if (!isDragging() && dt > 0.0f && (velocity_.x != 0.0f || velocity_.y != 0.0f)) {
        if (!inertia) {
            velocity_ = {};
        } else {
            MoveContent({velocity_.x * dt, velocity_.y * dt});
            // The power makes the slowdown independent of frame rate: at 0.135, half a second
            // keeps about 0.37 of the speed, however many frames it takes.
            const float keep = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
            velocity_ = {velocity_.x * keep, velocity_.y * keep};
            // Decay by a factor would go on creeping, so below one pixel per second the axis
            // stops.
            if (std::fabs(velocity_.x) < 1.0f) velocity_.x = 0.0f;
            if (std::fabs(velocity_.y) < 1.0f) velocity_.y = 0.0f;
        }
    }
    // Stopped by an edge: that axis loses its speed.
    const Vector2 pulled = Clamp();
    if (pulled.x != 0.0f) velocity_.x = 0.0f;
    if (pulled.y != 0.0f) velocity_.y = 0.0f;

    const Vector2 now = ContentScreenPosition();
    if (isDragging() && havePrevious_ && dt > 0.0f) {
        // Follow the finger's speed, smoothed over a few frames.
        const Vector2 measured{(now.x - previous_.x) / dt, (now.y - previous_.y) / dt};
        // A 0.02 s frame gives 0.2, moving the velocity a fifth of the way to the measured one;
        // from 0.1 s on it is replaced outright. A finger held still measures 0, so the speed
        // fades before release.
        const float k = std::min(1.0f, dt * 10.0f);
        velocity_ = velocity_ + (measured - velocity_) * k;
    }
    // Compares screen positions, so the event also fires when the content moves along with its
    // whole view.
    if (havePrevious_ && (now.x != previous_.x || now.y != previous_.y))
        onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
    previous_ = now;
    havePrevious_ = true;
}

}  // namespace engine
