#include "presentation/OnDragDetector.h"

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

void OnDragDetector::Update() {
    const Vector2Int screen = CurrentScreenSize();
    bool fingerDown = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (finger_ && touch.fingerId == *finger_) {
            fingerDown = !lifted;
            continue;
        }
        if (finger_ || touch.phase != TouchPhase::Began || screen.x <= 0 || screen.y <= 0) continue;
        const float u = touch.position.x / float(screen.x), w = touch.position.y / float(screen.y);
        if (u >= screenArea.x && u <= screenArea.x + screenArea.z && w >= screenArea.y && w <= screenArea.y + screenArea.w) {
            finger_ = touch.fingerId;
            fingerDown = true;
            OnBeginDrag();
        }
    }
    if (finger_ && !fingerDown) {
        finger_.reset();
        OnEndDrag();
    }
}
