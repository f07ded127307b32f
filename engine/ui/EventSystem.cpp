/*
 * Turns each frame's touches into pointer events on interface objects. A touch that begins goes to
 * Press, which picks the objects for the down, click and drag and stores them under the finger's
 * id; later touches of that finger go through Move and, at the end, Release. Those two send events
 * to the stored objects rather than to whatever lies under the finger by then. Raycast finds the
 * object at a position, FindHandler climbs from it to a parent that can respond, and Execute makes
 * the calls.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

// The components of `object` implementing H, enabled on an active object; held by handle
// so that a handler destroying another does not leave a dangling pointer.
template <class H>
std::vector<Ref<Component>> HandlersOn(GameObject* object) {
    // The list is complete before a handler runs, so handlers may add or remove components without
    // disturbing the loop below.
    std::vector<Ref<Component>> out;
    if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return out;
    for (const auto& component : object->components())
        if (!component->IsDestroyed() && component->enabled() && dynamic_cast<H*>(component.get()))
            out.emplace_back(component.get());
    return out;
}

// `start` or its nearest parent with a handler of kind H.
template <class H>
GameObject* FindHandler(GameObject* start) {
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<H>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

// Calls `call` on each H of `object`; returns whether there was one.
template <class H, class F>
bool Execute(GameObject* object, F&& call) {
    const auto handlers = HandlersOn<H>(object);
    for (const auto& ref : handlers) {
        Component* component = ref.Get();
        // An earlier handler in this loop may have destroyed or disabled this one, so each is
        // checked again just before its call.
        if (!component || !component->enabled()) continue;
        if (auto* handler = dynamic_cast<H*>(component)) call(*handler);
    }
    return !handlers.empty();
}

PointerEventData EventData(const Touch& touch, Vector2 pressPosition, bool dragging, GameObject* press) {
    PointerEventData data;
    data.pointerId = touch.fingerId;
    data.position = touch.position;
    data.delta = touch.deltaPosition;
    data.pressPosition = pressPosition;
    data.dragging = dragging;
    // The hit is looked up afresh at the touch's present position, so during a drag it can differ
    // from the press target.
    data.hit = EventSystem::Raycast(touch.position);
    data.pressTarget = press;
    return data;
}

}  // namespace

EventSystem* EventSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<EventSystem>() : nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 position) {
    std::vector<GameObject*> hits;
    WalkUi([&](const UiNode& node) {
        if (!node.blocksRaycasts) return false;  // touches pass through the whole subtree
        if (node.clipped && !node.clip.Contains(position.x, position.y)) return true;
        // This rules out only the node itself: returning true still visits its children, which may
        // reach outside its rectangle.
        if (!node.layout.rect.Contains(position.x, position.y)) return true;
        for (Graphic* graphic : node.object->GetComponents<Graphic>())
            if (graphic->enabled() && graphic->raycastTarget) {
                hits.push_back(node.object);
                // One matching graphic is enough; going on would list the object twice.
                break;
            }
        return true;
    });
    // The walk runs in drawing order: the last one drawn is on top.
    return {hits.rbegin(), hits.rend()};
}

GameObject* EventSystem::Raycast(Vector2 position) {
    const auto hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = selected_.Get();
    if (old == object) return;
    // Stored before the callbacks, so a handler that asks for the selection sees the new one. A
    // field losing focus relies on this: it clears the selection only if it still holds it.
    selected_ = object;
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // A finger that pressed empty space has an entry too, but its three handles are null, so it
    // does not count.
    return it != pointers_.end() && (it->second.press || it->second.drag || it->second.click);
}

void EventSystem::BeginFrame() {
    if (auto* input = InputSystem::Get()) ProcessTouches(input->touches());
}

void EventSystem::ProcessTouches(const std::vector<Touch>& touches) {
    for (const Touch& touch : touches) {
        if (touch.phase == TouchPhase::Began) {
            Press(touch);
            continue;
        }
        auto it = pointers_.find(touch.fingerId);
        // A finger whose beginning was not seen here has no entry and is ignored.
        if (it == pointers_.end()) continue;
        // Move runs before Release, so a last jump past the threshold still counts as a drag and
        // cancels the click.
        Move(touch, it->second);
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            Release(touch, it->second);
            pointers_.erase(it);
        }
    }
}

void EventSystem::Press(const Touch& touch) {
    Pointer& pointer = pointers_[touch.fingerId];
    pointer = {};
    pointer.pressPosition = touch.position;
    GameObject* hit = Raycast(touch.position);
    // With no selectable object under the finger this passes null, which is how pressing elsewhere
    // ends a text edit.
    SetSelectedGameObject(FindHandler<ISelectHandler>(hit));
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    pointer.click = FindHandler<IPointerClickHandler>(hit);
    pointer.drag = FindHandler<IDragHandler>(hit);
    // Without a down handler the click object stands in as the pressed one, so it is reported in
    // the event data and is sent the up. The down below still goes only to a real down handler.
    pointer.press = press ? press : pointer.click.Get();
    const PointerEventData data = EventData(touch, touch.position, false, pointer.press);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(const Touch& touch, Pointer& pointer) {
    // With no drag handler the press never turns into a drag, so the click survives any movement
    // that ends over the same object.
    if (!pointer.drag) return;
    if (!pointer.dragging) {
        // Squared lengths avoid a root. With a threshold of 10, a move of (6, 8) gives 100, which
        // is not below 100, so the drag starts.
        if ((touch.position - pointer.pressPosition).SqrMagnitude() < dragThreshold * dragThreshold) return;
        pointer.dragging = true;
        pointer.click = nullptr;
        const PointerEventData begin = EventData(touch, pointer.pressPosition, true, pointer.press);
        Execute<IBeginDragHandler>(pointer.drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
        // Another object took the press (a button in a scrolled list): it lets go now.
        if (pointer.press && pointer.press.Get() != pointer.drag.Get()) {
            Execute<IPointerUpHandler>(pointer.press, [&](IPointerUpHandler& h) { h.OnPointerUp(begin); });
            // Cleared so that Release does not send a second up.
            pointer.press = nullptr;
        }
    } else if (touch.deltaPosition.SqrMagnitude() <= 0.0f) {
        return;
    }
    // Built anew because the press may just have been cleared. The frame that starts a drag also
    // gets here, so OnDrag follows OnBeginDrag at once.
    const PointerEventData data = EventData(touch, pointer.pressPosition, true, pointer.press);
    Execute<IDragHandler>(pointer.drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release(const Touch& touch, Pointer& pointer) {
    const PointerEventData data = EventData(touch, pointer.pressPosition, pointer.dragging, pointer.press);
    if (pointer.dragging) Execute<IEndDragHandler>(pointer.drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    Execute<IPointerUpHandler>(pointer.press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A cancelled touch gets its up but no click. The search climbs from the hit object, so
    // lifting over a button's label still finds the button.
    const bool click = touch.phase == TouchPhase::Ended && !pointer.dragging && pointer.click &&
                       FindHandler<IPointerClickHandler>(data.hit) == pointer.click.Get();
    if (click) Execute<IPointerClickHandler>(pointer.click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

}  // namespace engine
