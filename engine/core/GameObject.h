#pragma once
// A scene object: a name, a tag, a layer, an active flag, a Transform and components.
// Objects are created and destroyed through the engine; Destroy takes effect at the end
// of the frame, after which every Ref to the object or its components reads as none.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

struct Scene;

class GameObject final : public Object {
public:
    // Creates an active, empty object (just a Transform) in the active scene.
    static GameObject* Create(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // Components. AddComponent on an active object runs Awake and OnEnable at once.
    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Room for `count` components in all, for code that adds a known set (thousands of copies).
    void ReserveComponents(size_t count) { components_.reserve(count); }
    int IndexOfComponent(const Component* component) const;

    // Lookups over every live object of the loaded scenes (inactive objects are skipped).
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    Scene* scene() const { return scene_; }
    bool IsDestroyed() const { return destroyed_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneLoaderAccess;
    explicit GameObject(std::string name);

    // Recomputes activeInHierarchy for this object and its children and delivers
    // Awake / OnEnable / OnDisable where the state changed.
    void RefreshActive();
    void ActivateComponent(Component* component);
    void DeactivateComponent(Component* component);
    void AwakeComponents();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool lifecycleStarted_ = false;  // false while a loader is still filling fields
    bool destroyed_ = false;
    Scene* scene_ = nullptr;
    size_t engineIndex_ = 0;    // position in the engine's object list
    int parkedBehaviours_ = 0;  // behaviours waiting in the engine's parked list for Start
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    // The KeyBits of its components' declared keys; those of removed ones may stay set.
    uint64_t componentKeyBits_ = 0;
    template <class T>
    bool MayHold() const {
        if constexpr (component_detail::ExactlyKeyed<T>)
            return (componentKeyBits_ & component_detail::KeyBit(&component_detail::kTypeKey<T>)) != 0;
        else
            return true;
    }
};

// Lets the scene loader fill objects before their lifecycle starts.
class SceneLoaderAccess {
public:
    static void HoldLifecycle(GameObject* object) { object->lifecycleStarted_ = false; }
    static void StartLifecycle(GameObject* object) { object->AwakeComponents(); }
    static void SetEnabledSilently(Component* component, bool enabled);
};

// Objects visited depth first, parent before children.
template <class F>
void ForEachInHierarchy(Transform* root, bool includeInactive, F&& visit) {
    GameObject* object = root->gameObject();
    if (!includeInactive && !object->activeInHierarchy()) return;
    visit(object);
    for (Transform* child : root->children()) ForEachInHierarchy(child, includeInactive, visit);
}

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    if (!MayHold<T>()) return nullptr;
    for (const auto& component : components_) {
        if (component->destroyed_) continue;
        if (T* typed = ComponentAs<T>(component.get())) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> result;
    if (!MayHold<T>()) return result;
    for (const auto& component : components_) {
        if (component->destroyed_) continue;
        if (T* typed = ComponentAs<T>(component.get())) result.push_back(typed);
    }
    return result;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInHierarchy(transform_, includeInactive, [&](GameObject* object) {
        if (!found) found = object->GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    ForEachInHierarchy(transform_, includeInactive, [&](GameObject* object) {
        for (T* component : object->GetComponents<T>()) result.push_back(component);
    });
    return result;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent()) {
        if (!t->gameObject()->activeInHierarchy()) continue;
        if (T* component = t->gameObject()->GetComponent<T>()) return component;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
