/*
 * Turns pointer drags into a knob offset in screen pixels and publishes it on virtual axes.
 * OnEnable decides which axes are in use and registers them; Start records the rest position that
 * later offsets are measured from. OnDrag limits the offset and OnPointerUp passes zero, and both
 * end in MoveKnob, which places the knob and updates the axes together.
 */
#include "dozer/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void Joystick::Reflect(FieldVisitor& v) {
    v("MovementRange", MovementRange);
    v("axesToUse", axesToUse);
    v("horizontalAxisName", horizontalAxisName);
    v("verticalAxisName", verticalAxisName);
}

void Joystick::OnEnable() { CreateVirtualAxes(); }

void Joystick::OnDisable() {
    // Only axes this stick brought in are removed; one that existed before belongs to another
    // owner that may still be using it.
    if (ownsHorizontal_) CrossPlatformInput::UnRegisterVirtualAxis(horizontalAxisName);
    if (ownsVertical_) CrossPlatformInput::UnRegisterVirtualAxis(verticalAxisName);
    ownsHorizontal_ = ownsVertical_ = false;
}

void Joystick::CreateVirtualAxes() {
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    if (m_UseX) {
        // This has to be asked before the registration below, after which the name would exist in
        // any case.
        ownsHorizontal_ = !CrossPlatformInput::AxisExists(horizontalAxisName);
        m_HorizontalVirtualAxis = CrossPlatformInput::RegisterVirtualAxis(horizontalAxisName);
    }
    if (m_UseY) {
        ownsVertical_ = !CrossPlatformInput::AxisExists(verticalAxisName);
        m_VerticalVirtualAxis = CrossPlatformInput::RegisterVirtualAxis(verticalAxisName);
    }
}

void Joystick::Start() {
    if (const RectTransform* rect = GetComponent<RectTransform>()) {
        const Vector2 anchored = rect->anchoredPosition();
        m_StartPos = {anchored.x, anchored.y, 0.0f};
    } else {
        m_StartPos = transform()->position();
    }
    UpdateMovementRange();
}

void Joystick::Update() { UpdateMovementRange(); }

void Joystick::UpdateMovementRange() {
    const float width = float(CurrentScreenSize().x);
    // Cut to whole pixels: on a screen 1366 pixels wide a MovementRange of 10 gives 136.6, so 136.
    movementRange = int(std::trunc(width / 100.0f * float(MovementRange)));
}

float Joystick::ParentScale() const {
    const Transform* parent = transform()->parent();
    if (!parent || !GetComponent<RectTransform>()) return 1.0f;
    const float scale = LayoutOf(*parent->gameObject()).scale;
    // MoveKnob divides by this value, so a scale of zero must not get through.
    return scale > 0.0f ? scale : 1.0f;
}

Vector2 Joystick::StartScreenPosition() const {
    const RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return {m_StartPos.x, m_StartPos.y};
    // The pivot moves with the anchored position, one canvas unit per ParentScale pixels.
    const Vector2 moved = rect->anchoredPosition() - Vector2{m_StartPos.x, m_StartPos.y};
    // Taking the knob's own travel back out keeps the start fixed during a drag: a pivot at 400
    // pixels, moved 50 units at scale 2, started at 300.
    return rect->ScreenPivot() - moved * ParentScale();
}

void Joystick::OnDrag(const PointerEventData& event) {
    const float range = float(movementRange);
    const Vector2 start = StartScreenPosition();
    // Whole pixels, cut toward zero.
    const float dx = std::trunc(event.position.x - start.x);
    const float dy = std::trunc(event.position.y - start.y);
    Vector2 offset;
    if (m_UseX && m_UseY) {
        // With a range of 100, a drag of 300 by 400 is cut to 60 by 80, and the axes read 0.6 and
        // 0.8.
        offset = Vector2::ClampMagnitude({dx, dy}, range);  // a circular limit
    } else if (m_UseX) {
        offset.x = std::clamp(dx, -range, range);
    } else if (m_UseY) {
        offset.y = std::clamp(dy, -range, range);
    }
    MoveKnob(offset);
}

void Joystick::OnPointerUp(const PointerEventData&) { MoveKnob({0.0f, 0.0f}); }

void Joystick::MoveKnob(Vector2 offset) {
    if (RectTransform* rect = GetComponent<RectTransform>())
        rect->SetAnchoredPosition(Vector2{m_StartPos.x, m_StartPos.y} + offset / ParentScale());
    else
        transform()->SetPosition(m_StartPos + Vector3{offset.x, offset.y, 0.0f});
    // No travel (a zero range) reads as a centred stick rather than a division by zero.
    const float range = movementRange > 0 ? float(movementRange) : 0.0f;
    if (m_UseX && m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(range > 0.0f ? offset.x / range : 0.0f);
    if (m_UseY && m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(range > 0.0f ? offset.y / range : 0.0f);
}
