#pragma once
// An on-screen stick's knob. Dragging it moves it within a travel of a share of the screen
// width and publishes the offset as named virtual axes in [-1, 1]; releasing it puts it back.
// The interface layer calls the pointer handlers; the knob's position is in screen pixels.

#include <memory>
#include <string>

#include "dozer/PointerEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"

enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

class Joystick final : public engine::Behaviour {
    TESSVALE_COMPONENT(Joystick)

public:
    int movementRange = 0;    // travel in pixels, from MovementRange and the screen width
    int MovementRange = 100;  // travel in hundredths of the screen width
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    engine::Vector3 m_StartPos;
    bool m_UseX = false;
    bool m_UseY = false;
    std::shared_ptr<engine::VirtualAxis> m_HorizontalVirtualAxis;
    std::shared_ptr<engine::VirtualAxis> m_VerticalVirtualAxis;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void OnPointerDown(const PointerEvent& event) {}
    void OnDrag(const PointerEvent& event);
    void OnPointerUp(const PointerEvent& event);

private:
    void CreateVirtualAxes();
    void UpdateMovementRange();
    void UpdateVirtualAxes(const engine::Vector3& knob);

    // Whether the axes were registered by this stick (another may own a name already).
    bool ownsHorizontal_ = false;
    bool ownsVertical_ = false;
};
