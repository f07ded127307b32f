#include "presentation/OnDragDetector.h"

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

void OnDragDetector::Update() {
    if (UsesInterfaceEvents()) return;
    const Vector2Int screen = CurrentScreenSize();
    const PointerEventData none;
    bool fingerDown = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (finger_ && touch.fingerId == *finger_) {
            fingerDown = !lifted;
            continue;
        }
        if (finger_ || touch.phase != TouchPhase::Began || screen.x <= 0 || screen.y <= 0) continue;
        if (EventSystem::Current() && EventSystem::Raycast(touch.position)) continue;  // a stick or button takes it
        const float u = touch.position.x / float(screen.x), w = touch.position.y / float(screen.y);
        if (u >= screenArea.x && u <= screenArea.x + screenArea.z && w >= screenArea.y && w <= screenArea.y + screenArea.w) {
            finger_ = touch.fingerId;
            fingerDown = true;
            OnBeginDrag(none);
        }
    }
    if (finger_ && !fingerDown) {
        finger_.reset();
        OnEndDrag(none);
    }
}
