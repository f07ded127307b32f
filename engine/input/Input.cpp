#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void VirtualAxis::Update(float value) { value_ = std::clamp(value, -1.0f, 1.0f); }

InputSystem* InputSystem::Get() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<InputSystem>() : nullptr;
}

void InputSystem::InjectKey(KeyCode key, bool down) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    pending_[Index(key)] = down;
}

void InputSystem::InjectTouch(int fingerId, Vector2 position, bool down) {
    Finger& finger = fingers_[fingerId];
    finger.position = position;
    finger.down = down;
}

void InputSystem::InjectGamepadAxis(std::string_view axisName, float value) {
    gamepadAxes_[std::string(axisName)] = std::clamp(value, -1.0f, 1.0f);
}

void InputSystem::InjectText(std::string_view utf8) { pendingText_.append(utf8); }

void InputSystem::StartTextInput() {
    if (textInputActive_) return;
    textInputActive_ = true;
    if (onTextInputChanged) onTextInputChanged(true);
}

void InputSystem::StopTextInput() {
    if (!textInputActive_) return;
    textInputActive_ = false;
    if (onTextInputChanged) onTextInputChanged(false);
}

void InputSystem::BeginFrame() {
    previous_ = held_;
    held_ = pending_;
    inputString_ = std::move(pendingText_);
    pendingText_.clear();

    // Touches: a finger seen for the first time began; one lifted since last frame ended
    // (reported once, then forgotten).
    touches_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        const int id = it->first;
        const Finger& finger = it->second;
        auto last = lastPositions_.find(id);
        Touch touch;
        touch.fingerId = id;
        touch.position = finger.position;
        if (last == lastPositions_.end()) {
            if (!finger.down) {  // pressed and lifted between two frames: nothing to report
                it = fingers_.erase(it);
                continue;
            }
            touch.phase = TouchPhase::Began;
        } else {
            touch.deltaPosition = finger.position - last->second;
            touch.phase = !finger.down                                  ? TouchPhase::Ended
                          : touch.deltaPosition.SqrMagnitude() > 0.0f ? TouchPhase::Moved
                                                                      : TouchPhase::Stationary;
        }
        touches_.push_back(touch);
        if (finger.down) {
            lastPositions_[id] = finger.position;
            ++it;
        } else {
            lastPositions_.erase(id);
            it = fingers_.erase(it);
        }
    }
}

std::shared_ptr<VirtualAxis> InputSystem::RegisterVirtualAxis(std::string name) {
    if (auto it = axes_.find(name); it != axes_.end()) {
        Log::Error("There is already a virtual axis named {} registered.", name);
        return it->second;
    }
    auto axis = std::make_shared<VirtualAxis>(name);
    axes_.emplace(std::move(name), axis);
    return axis;
}

void InputSystem::UnRegisterVirtualAxis(std::string_view name) {
    if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

bool InputSystem::AxisExists(std::string_view name) const { return axes_.find(name) != axes_.end(); }

float InputSystem::GetAxis(std::string_view name) const {
    float value = 0.0f;
    if (auto it = axes_.find(name); it != axes_.end()) value = it->second->GetValue();
    if (auto pad = gamepadAxes_.find(name); pad != gamepadAxes_.end() && std::fabs(pad->second) > std::fabs(value))
        value = pad->second;
    return value;
}

bool Input::GetKey(KeyCode key) { auto* in = InputSystem::Get(); return in && in->GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { auto* in = InputSystem::Get(); return in && in->GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { auto* in = InputSystem::Get(); return in && in->GetKeyUp(key); }
int Input::touchCount() { auto* in = InputSystem::Get(); return in ? int(in->touches().size()) : 0; }
Touch Input::GetTouch(int index) {
    auto* in = InputSystem::Get();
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
