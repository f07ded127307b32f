#pragma once
// An on-screen stick's knob. Dragging it moves it within a travel of a share of the screen
// width and publishes the offset as named virtual axes in [-1, 1]; releasing it puts it back.
// The event system calls the pointer handlers. Inside a canvas the knob moves by its anchored
// position (canvas units); an object without a RectTransform moves in screen pixels.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvents.h"

enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

class Joystick final : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
    TESSVALE_COMPONENT(Joystick)

public:
    int movementRange = 0;    // travel in pixels, from MovementRange and the screen width
    int MovementRange = 100;  // travel in hundredths of the screen width
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    engine::Vector3 m_StartPos;  // the knob at rest: anchored position, or screen position
    bool m_UseX = false;
    bool m_UseY = false;
    std::shared_ptr<engine::VirtualAxis> m_HorizontalVirtualAxis;
    std::shared_ptr<engine::VirtualAxis> m_VerticalVirtualAxis;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void OnPointerDown(const engine::PointerEventData&) override {}
    void OnDrag(const engine::PointerEventData& event) override;
    void OnPointerUp(const engine::PointerEventData& event) override;

    // Where the knob's rest position stands on screen, in pixels.
    engine::Vector2 StartScreenPosition() const;

private:
    void CreateVirtualAxes();
    void UpdateMovementRange();
    // Puts the knob `offset` screen pixels from its rest position and publishes the axes.
    void MoveKnob(engine::Vector2 offset);
    // Screen pixels per unit of the knob's local position (1 outside a canvas).
    float ParentScale() const;

    // Whether the axes were registered by this stick (another may own a name already).
    bool ownsHorizontal_ = false;
    bool ownsVertical_ = false;
};
