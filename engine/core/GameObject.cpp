/*
 * Keeps the components of a scene object and drives their Awake, OnEnable and OnDisable as its
 * effective active state changes. That state combines the object's own flag with its parent's, so
 * a change is first worked out down the subtree and then delivered to the components. Delivery
 * waits until AwakeComponents has started the object's lifecycle, and flags on each component keep
 * Awake to one call and pair OnEnable with OnDisable. The static lookups scan the current engine's
 * object list.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace engine {

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateGameObject(std::move(name)); }

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

// Popping from the back destroys components in reverse order of addition, an order the vector's
// own destructor does not promise.
GameObject::~GameObject() {
    // Components go before the object; children are owned by the engine, not by us.
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // Must precede registration and activation: for exactly keyed types GetComponent returns null
    // without scanning while this bit is clear, so an Awake looking up its own type would miss
    // itself.
    componentKeyBits_ |= component_detail::KeyBit(raw->DeclaredTypeKey());
    if (!transform_)
        if (auto* transform = ComponentAs<Transform>(raw)) transform_ = transform;
    if (raw->IsBehaviour()) Engine::Current().RegisterBehaviour(static_cast<Behaviour*>(raw));
    // Before the lifecycle starts nothing is called here; AwakeComponents reaches the component
    // later through components_.
    if (lifecycleStarted_ && activeInHierarchy_ && !destroyed_) ActivateComponent(raw);
    return raw;
}

void GameObject::SetLayer(int layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    if (transform_) transform_->NotifyLayerChanged();
}

int GameObject::IndexOfComponent(const Component* component) const {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == component) return int(i);
    return -1;
}

// Both flags are set before their callbacks, so a callback that re-enters through SetActive does
// not run Awake or OnEnable a second time. A disabled component still gets Awake, but not
// OnEnable.
void GameObject::ActivateComponent(Component* component) {
    if (component->destroyed_) return;
    if (!component->awoken_) {
        component->awoken_ = true;
        component->Awake();
        // Awake may have deactivated or destroyed the object.
        if (!activeInHierarchy_ || component->destroyed_) return;
    }
    if (component->enabled_ && !component->enabledCalled_) {
        component->enabledCalled_ = true;
        component->OnEnable();
    }
}

void GameObject::DeactivateComponent(Component* component) {
    if (component->enabledCalled_) {
        component->enabledCalled_ = false;
        component->OnDisable();
    }
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActive();
}

void GameObject::RefreshActive() {
    // Flags for the whole subtree first, so callbacks see a consistent hierarchy.
    std::vector<GameObject*> changed;
    auto update = [&](auto& self, GameObject* object) -> void {
        const Transform* parent = object->transform_->parent();
        const bool active = object->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
        // An unchanged state ends the walk, since children depend on this object only through this
        // flag. Example: SetActive(true) under an inactive parent gives true && false = false,
        // equal to the old value, so no callbacks run.
        if (active == object->activeInHierarchy_) return;
        object->activeInHierarchy_ = active;
        changed.push_back(object);
        for (Transform* child : object->transform_->children()) self(self, child->gameObject());
    };
    update(update, this);

    Engine& engine = Engine::Current();
    // Behaviours parked for Start while the object was inactive rejoin the pending list.
    for (GameObject* object : changed)
        if (object->activeInHierarchy_) engine.ObjectActivated(object);
    for (GameObject* object : changed) {
        if (!object->lifecycleStarted_ || object->destroyed_) continue;
        // Index loop: a callback may add components.
        for (size_t i = 0; i < object->components_.size(); ++i) {
            Component* component = object->components_[i].get();
            // Read afresh for each component: if a callback switches the object again, the
            // remaining components follow the current state.
            if (object->activeInHierarchy_) {
                object->ActivateComponent(component);
            } else {
                object->DeactivateComponent(component);
                // Runs even if OnDisable was not due, so a disabled behaviour's routines stop too.
                if (component->IsBehaviour()) engine.routines().StopAll(component);
            }
        }
    }
}

void GameObject::AwakeComponents() {
    // Set even when the object is inactive, so that a later RefreshActive will deliver the first
    // Awake.
    lifecycleStarted_ = true;
    if (!activeInHierarchy_ || destroyed_) return;
    for (size_t i = 0; i < components_.size(); ++i) ActivateComponent(components_[i].get());
}

namespace {
bool Findable(const GameObject* object) { return !object->IsDestroyed() && object->activeInHierarchy(); }
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    // For "Root/Arm/Hand", first is "Root" and the transform search gets "Arm/Hand". Without a
    // slash the whole string is the name, and an object at any depth can match.
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (const auto& object : Engine::Current().objects()) {
        if (!Findable(object.get()) || object->name_ != first) continue;
        if (slash == std::string_view::npos) return object.get();
        // A path starts at a root object.
        if (object->transform_->parent()) continue;
        Transform* found = object->transform_->Find(nameOrPath.substr(slash + 1));
        // A failed path does not end the search; another root of the same name may still hold it.
        if (found && Findable(found->gameObject())) return found->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& object : Engine::Current().objects())
        if (Findable(object.get()) && object->tag_ == tag) return object.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> result;
    for (const auto& object : Engine::Current().objects())
        if (Findable(object.get()) && object->tag_ == tag) result.push_back(object.get());
    return result;
}

}  // namespace engine
