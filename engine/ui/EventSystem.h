#pragma once
// Delivers pointer events to interface elements each frame, from the input system's
// touches (the mouse is finger 0): down on the topmost touch target under the finger (or the
// nearest parent with a handler), a drag once the finger has moved `dragThreshold` pixels,
// up when it lifts, and a click when it lifts over the object it pressed without having
// dragged. Each finger is followed on its own, so several can press and drag at once.
// Pressing also moves the selection (the focused input field).
//
// Add it after the InputSystem so it reads the touches of the same frame.

#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem final : public EngineSubsystem {
public:
    // The running engine's event system, or null.
    static EventSystem* Current();

    float dragThreshold = 10.0f;  // pixels

    void BeginFrame() override;
    // Handles one frame's touches (BeginFrame passes the input system's).
    void ProcessTouches(const std::vector<Touch>& touches);

    // The topmost touch target under `position` (screen pixels), or null.
    static GameObject* Raycast(Vector2 position);
    // Every touch target under `position`, topmost first.
    static std::vector<GameObject*> RaycastAll(Vector2 position);

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* object);
    // Whether some finger presses or drags an interface element now.
    bool IsPointerOverUi(int pointerId) const;

private:
    struct Pointer {
        Ref<GameObject> press;  // took the down; gets the up
        Ref<GameObject> click;  // gets the click if the finger lifts over it
        Ref<GameObject> drag;   // gets the drag events
        Vector2 pressPosition;
        bool dragging = false;
    };
    void Press(const Touch& touch);
    void Move(const Touch& touch, Pointer& pointer);
    void Release(const Touch& touch, Pointer& pointer);

    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace engine
