/*
 * Follows one finger that touches down inside `screenArea` and reports the start and end of its
 * drag. Update polls the touches only when no graphic on the object can receive interface events;
 * `finger_` holds the followed finger until it lifts.
 */
#include "presentation/OnDragDetector.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

using namespace engine;

bool OnDragDetector::UsesInterfaceEvents() const {
    if (!EventSystem::Current()) return false;
    for (Graphic* graphic : gameObject()->GetComponents<Graphic>())
        if (graphic->enabled() && graphic->raycastTarget) return true;
    return false;
}

void OnDragDetector::AddFinger(int id) {
    if (std::find(fingers_.begin(), fingers_.end(), id) == fingers_.end()) fingers_.push_back(id);
    dragging = true;
}

void OnDragDetector::RemoveFinger(int id) {
    std::erase(fingers_, id);
    dragging = !fingers_.empty();
}

void OnDragDetector::Update() {
    if (UsesInterfaceEvents()) return;
    const Vector2Int screen = CurrentScreenSize();
    PointerEventData event;
    bool fingerDown = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (finger_ && touch.fingerId == *finger_) {
            fingerDown = !lifted;
            continue;
        }
        // Only a new touch can start a drag, so a finger sliding into the area does not. The size
        // check prevents a division by zero.
        if (finger_ || touch.phase != TouchPhase::Began || screen.x <= 0 || screen.y <= 0) continue;
        if (EventSystem::Current() && EventSystem::Raycast(touch.position)) continue;  // a stick or button takes it
        // `screenArea` is in fractions of the screen, corner then size: x = 480 on a 1920-pixel
        // width gives 0.25.
        const float u = touch.position.x / float(screen.x), w = touch.position.y / float(screen.y);
        if (u >= screenArea.x && u <= screenArea.x + screenArea.z && w >= screenArea.y &&
            w <= screenArea.y + screenArea.w) {
            finger_ = touch.fingerId;
            fingerDown = true;
            event.pointerId = touch.fingerId;
            OnBeginDrag(event);
        }
    }
    // A finger that has vanished from the touch list counts as lifted too.
    if (finger_ && !fingerDown) {
        event.pointerId = *finger_;
        finger_.reset();
        OnEndDrag(event);
    }
}
