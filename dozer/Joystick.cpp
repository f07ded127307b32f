#include "dozer/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"

using namespace engine;

void Joystick::Reflect(FieldVisitor& v) {
    v("MovementRange", MovementRange);
    v("axesToUse", axesToUse);
    v("horizontalAxisName", horizontalAxisName);
    v("verticalAxisName", verticalAxisName);
}

void Joystick::OnEnable() { CreateVirtualAxes(); }

void Joystick::OnDisable() {
    if (ownsHorizontal_) CrossPlatformInput::UnRegisterVirtualAxis(horizontalAxisName);
    if (ownsVertical_) CrossPlatformInput::UnRegisterVirtualAxis(verticalAxisName);
    ownsHorizontal_ = ownsVertical_ = false;
}

void Joystick::CreateVirtualAxes() {
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    if (m_UseX) {
        ownsHorizontal_ = !CrossPlatformInput::AxisExists(horizontalAxisName);
        m_HorizontalVirtualAxis = CrossPlatformInput::RegisterVirtualAxis(horizontalAxisName);
    }
    if (m_UseY) {
        ownsVertical_ = !CrossPlatformInput::AxisExists(verticalAxisName);
        m_VerticalVirtualAxis = CrossPlatformInput::RegisterVirtualAxis(verticalAxisName);
    }
}

void Joystick::Start() {
    m_StartPos = transform()->position();
    UpdateMovementRange();
}

void Joystick::Update() { UpdateMovementRange(); }

void Joystick::UpdateMovementRange() {
    const float width = float(CurrentScreenSize().x);
    movementRange = int(std::trunc(width / 100.0f * float(MovementRange)));
}

void Joystick::OnDrag(const PointerEvent& event) {
    const float range = float(movementRange);
    // Whole pixels, cut toward zero.
    const float dx = std::trunc(event.position.x - m_StartPos.x);
    const float dy = std::trunc(event.position.y - m_StartPos.y);
    Vector3 offset;
    if (m_UseX && m_UseY) {
        const Vector2 limited = Vector2::ClampMagnitude({dx, dy}, range);  // a circular limit
        offset = {limited.x, limited.y, 0.0f};
    } else if (m_UseX) {
        offset.x = std::clamp(dx, -range, range);
    } else if (m_UseY) {
        offset.y = std::clamp(dy, -range, range);
    }
    const Vector3 knob = m_StartPos + offset;
    transform()->SetPosition(knob);
    UpdateVirtualAxes(knob);
}

void Joystick::OnPointerUp(const PointerEvent& event) {
    transform()->SetPosition(m_StartPos);
    UpdateVirtualAxes(m_StartPos);
}

void Joystick::UpdateVirtualAxes(const Vector3& knob) {
    // No travel (a zero range) reads as a centred stick rather than a division by zero.
    const float range = movementRange > 0 ? float(movementRange) : 0.0f;
    const Vector3 delta = knob - m_StartPos;
    if (m_UseX && m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(range > 0.0f ? delta.x / range : 0.0f);
    if (m_UseY && m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(range > 0.0f ? delta.y / range : 0.0f);
}
