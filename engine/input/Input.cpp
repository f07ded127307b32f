/*
 * Collects raw key, touch, axis and text events in one queue and turns them into a stable
 * per-frame state. The inject methods funnel into Queue, which filters, reports and stores each
 * event. BeginFrame then applies what a single frame may show, derives key edges and touch phases
 * by comparing with the frame before, and leaves the rest queued. The static facades at the end
 * look up the running InputSystem on every call and fall back to neutral values without one.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Log.h"

namespace engine {

void VirtualAxis::Update(float value) { value_ = std::clamp(value, -1.0f, 1.0f); }

InputSystem* InputSystem::Get() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<InputSystem>() : nullptr;
}

// Live events are dropped, not postponed, while a feed is set, so none of them surfaces once the
// feed is cleared.
void InputSystem::Inject(InputEvent event) {
    if (feed_) return;  // a replay owns the input
    Queue(std::move(event));
}

// Skips the feed_ check but keeps the filtering and reporting in Queue.
void InputSystem::InjectFromFeed(InputEvent event) { Queue(std::move(event)); }

void InputSystem::Queue(InputEvent event) {
    switch (event.kind) {
        case InputEvent::Kind::Key:
            // None is what backends give for keys they don't map. Count would index one past the
            // end of held_ in ApplyQueue.
            if (event.key == KeyCode::None || event.key == KeyCode::Count) return;
            break;
        case InputEvent::Kind::Axis:
            event.value = std::clamp(event.value, -1.0f, 1.0f);
            break;
        case InputEvent::Kind::Text:
            if (event.name.empty()) return;
            break;
        case InputEvent::Kind::Touch:
            break;
    }
    // Must run before push_back, which moves the event away. An event that ApplyQueue holds back
    // does not come through here again, so it is reported once.
    if (onEventQueued) onEventQueued(framesBegun_ + 1, event);
    queue_.push_back(std::move(event));
}

void InputSystem::InjectKey(KeyCode key, bool down) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = key;
    event.down = down;
    Inject(std::move(event));
}

void InputSystem::InjectTouch(int fingerId, Vector2 position, bool down) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touch;
    event.finger = fingerId;
    event.position = position;
    event.down = down;
    Inject(std::move(event));
}

void InputSystem::InjectGamepadAxis(std::string_view axisName, float value) {
    InputEvent event;
    event.kind = InputEvent::Kind::Axis;
    event.name = std::string(axisName);
    event.value = value;
    Inject(std::move(event));
}

void InputSystem::InjectText(std::string_view utf8) {
    InputEvent event;
    event.kind = InputEvent::Kind::Text;
    event.name = std::string(utf8);
    Inject(std::move(event));
}

void InputSystem::StartTextInput() {
    // Repeated starts are ignored, so the hook fires on changes only. The flag is set before the
    // call, so a hook that reads textInputActive() sees the new state.
    if (textInputActive_) return;
    textInputActive_ = true;
    if (onTextInputChanged) onTextInputChanged(true);
}

void InputSystem::StopTextInput() {
    if (!textInputActive_) return;
    textInputActive_ = false;
    if (onTextInputChanged) onTextInputChanged(false);
}

void InputSystem::ApplyQueue() {
    // Each key and finger changes at most once per frame; from its second change on, its
    // events wait (in order) for the next frame. Moves of a finger that has not changed
    // this frame just move it; axes keep their last value.
    std::array<bool, size_t(KeyCode::Count)> keyChanged{}, keyWaits{};
    std::set<int> fingerChanged, fingerWaits;
    std::vector<InputEvent> later;
    for (InputEvent& event : queue_) {
        switch (event.kind) {
            case InputEvent::Kind::Key: {
                const size_t k = Index(event.key);
                // Once one event of a key waits, its later ones must wait too, even if they match
                // held_. With the key up and press, release, press queued, the first press applies
                // and the release waits. Without keyWaits the second press would equal held_ and
                // be dropped, and the next frame would end with the key up.
                if (keyWaits[k] || (keyChanged[k] && event.down != held_[k])) {
                    keyWaits[k] = true;
                    later.push_back(std::move(event));
                } else if (event.down != held_[k]) {
                    held_[k] = event.down;
                    keyChanged[k] = true;
                }
                break;
            }
            case InputEvent::Kind::Touch: {
                const int id = event.finger;
                // After a press or lift even plain moves wait, so a new touch is reported where it
                // went down and not where it slid to.
                if (fingerWaits.count(id) || fingerChanged.count(id)) {
                    fingerWaits.insert(id);
                    later.push_back(std::move(event));
                    break;
                }
                auto it = fingers_.find(id);
                const bool wasDown = it != fingers_.end() && it->second.down;
                if (!wasDown && !event.down) break;  // a lift of a finger that is not down
                Finger& finger = fingers_[id];
                finger.position = event.position;
                // A move alone does not mark the finger as changed, so several moves in one frame
                // collapse into the last position, and a lift can still follow in the same frame.
                if (wasDown != event.down) {
                    finger.down = event.down;
                    fingerChanged.insert(id);
                }
                break;
            }
            case InputEvent::Kind::Axis:
                gamepadAxes_[event.name] = event.value;
                break;
            case InputEvent::Kind::Text:
                // Text has no once-per-frame limit; pieces are joined in arrival order.
                inputString_ += event.name;
                break;
        }
    }
    queue_ = std::move(later);
}

void InputSystem::BeginFrame() {
    ++framesBegun_;
    // The feed runs before ApplyQueue, so the events it queues take effect in this very frame.
    if (feed_) feed_(framesBegun_, *this);
    // Has to be copied before ApplyQueue changes held_; otherwise both arrays would match and
    // GetKeyDown and GetKeyUp would not report an edge.
    previous_ = held_;
    inputString_.clear();
    ApplyQueue();

    // Touches: a finger seen for the first time began; one lifted since last frame ended
    // (reported once, then forgotten).
    touches_.clear();
    // The iterator is advanced by hand because lifted fingers are erased during the walk.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        const int id = it->first;
        const Finger& finger = it->second;
        auto last = lastPositions_.find(id);
        Touch touch;
        touch.fingerId = id;
        touch.position = finger.position;
        if (last == lastPositions_.end()) {
            if (!finger.down) {
                it = fingers_.erase(it);
                continue;
            }
            touch.phase = TouchPhase::Began;
        } else {
            touch.deltaPosition = finger.position - last->second;
            // A lift wins over movement: a finger that moved and lifted reads as Ended, with its
            // movement still in deltaPosition.
            touch.phase = !finger.down                                ? TouchPhase::Ended
                          : touch.deltaPosition.SqrMagnitude() > 0.0f ? TouchPhase::Moved
                                                                      : TouchPhase::Stationary;
        }
        touches_.push_back(touch);
        if (finger.down) {
            lastPositions_[id] = finger.position;
            ++it;
        } else {
            // Forgetting the last position as well lets a later press with the same id read as
            // Began again.
            lastPositions_.erase(id);
            it = fingers_.erase(it);
        }
    }
}

std::shared_ptr<VirtualAxis> InputSystem::RegisterVirtualAxis(std::string name) {
    if (auto it = axes_.find(name); it != axes_.end()) {
        Log::Error("There is already a virtual axis named {} registered.", name);
        // The caller gets the existing axis, so both registrants write to the same value.
        return it->second;
    }
    // The axis takes a copy of the name here, because the next line moves it into the map key.
    auto axis = std::make_shared<VirtualAxis>(name);
    axes_.emplace(std::move(name), axis);
    return axis;
}

// Drops only the registry's reference. A holder of the shared_ptr can go on calling Update, but
// GetAxis no longer sees that value.
void InputSystem::UnRegisterVirtualAxis(std::string_view name) {
    if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

bool InputSystem::AxisExists(std::string_view name) const { return axes_.find(name) != axes_.end(); }

float InputSystem::GetAxis(std::string_view name) const {
    float value = 0.0f;
    if (auto it = axes_.find(name); it != axes_.end()) value = it->second->GetValue();
    // Compares magnitudes but returns the signed value: 0.2 on the axis against -0.6 on the
    // gamepad gives -0.6. On a tie the virtual axis wins.
    if (auto pad = gamepadAxes_.find(name); pad != gamepadAxes_.end() && std::fabs(pad->second) > std::fabs(value))
        value = pad->second;
    return value;
}

bool Input::GetKey(KeyCode key) {
    auto* in = InputSystem::Get();
    return in && in->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    auto* in = InputSystem::Get();
    return in && in->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    auto* in = InputSystem::Get();
    return in && in->GetKeyUp(key);
}
int Input::touchCount() {
    auto* in = InputSystem::Get();
    return in ? int(in->touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
    auto* in = InputSystem::Get();
    // A bad index yields a default Touch, whose phase is Began, so check touchCount() before
    // trusting the result.
    if (!in || index < 0 || index >= int(in->touches().size())) return {};
    return in->touches()[size_t(index)];
}

std::string Input::inputString() {
    auto* in = InputSystem::Get();
    return in ? in->inputString() : std::string();
}

namespace {
InputSystem* Registry() {
    InputSystem* in = InputSystem::Get();
    if (!in) Log::Error("Virtual axes need the input system; none is installed");
    return in;
}
}  // namespace

std::shared_ptr<VirtualAxis> CrossPlatformInput::RegisterVirtualAxis(std::string name) {
    // The name is moved only when a system exists, so the fallback below can still use it. That
    // fallback axis is detached: its holder can update it, but lookups by name won't find it.
    if (auto* in = Registry()) return in->RegisterVirtualAxis(std::move(name));
    return std::make_shared<VirtualAxis>(std::move(name));
}
void CrossPlatformInput::UnRegisterVirtualAxis(std::string_view name) {
    if (auto* in = InputSystem::Get()) in->UnRegisterVirtualAxis(name);
}
bool CrossPlatformInput::AxisExists(std::string_view name) {
    auto* in = InputSystem::Get();
    return in && in->AxisExists(name);
}
float CrossPlatformInput::GetAxis(std::string_view name) {
    auto* in = InputSystem::Get();
    return in ? in->GetAxis(name) : 0.0f;
}

}  // namespace engine
