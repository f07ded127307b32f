#pragma once
// Pointer (finger or mouse) events as the event system hands them to interface elements.
// A component takes an event by also deriving from the matching handler interface:
//
//   class Knob final : public engine::Behaviour, public engine::IPointerDownHandler,
//                      public engine::IDragHandler, public engine::IPointerUpHandler { ... };
//
// The event goes to the topmost touch target under the finger, or the nearest object above
// it (parents) with a handler of that kind.

#include "engine/core/math/Vector2.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;                  // the finger (0 is the mouse)
    Vector2 position;                   // screen pixels, origin at the bottom left
    Vector2 delta;                      // movement since the last frame
    Vector2 pressPosition;              // where the finger went down
    bool dragging = false;              // a drag began (no click will follow)
    GameObject* hit = nullptr;          // the touch target under the finger now, if any
    GameObject* pressTarget = nullptr;  // the object that took the press
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

// Down and up on the same object without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

// The event system's selection (the focused field) moved to or away from this object.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace engine
