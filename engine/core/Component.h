#pragma once
// Components attach to a GameObject. Every component gets the lifecycle callbacks of
// creation, enabling and destruction; only behaviours (see Behaviour.h) are dispatched
// per frame and per physics step.

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Collision.h"
#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class GameObject;
class Transform;
class FieldVisitor;

// The per-frame callbacks of a behaviour, as bits.
enum FrameCallback : unsigned {
    kUpdateCallback = 1u,
    kLateUpdateCallback = 2u,
    kFixedUpdateCallback = 4u,
    kAllFrameCallbacks = 7u,
};

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The registered type name (also the name used in scene files).
    virtual const char* TypeName() const = 0;
    // Declares the component's scene-settable fields once; serves load, save and clone.
    virtual void Reflect(FieldVisitor& visitor) {}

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

    // Lifecycle. Awake runs once, when the object is first active in the hierarchy.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered by the physics layer after each step.
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}

    // True for behaviours, which the engine updates every frame.
    bool IsBehaviour() const { return isBehaviour_; }
    // The per-frame callbacks this behaviour's type overrides; the engine calls only those.
    // Declared by TESSVALE_COMPONENT; anything it cannot tell gets every callback.
    virtual unsigned FrameCallbacks() const { return kAllFrameCallbacks; }
    // Whether this component's type overrides any contact callback; the physics layer calls
    // only those that do. Declared by TESSVALE_COMPONENT; anything it cannot tell hears them.
    virtual bool HearsContacts() const { return true; }
    // A key unique to the type that declared itself with TESSVALE_COMPONENT nearest to this
    // object's own type (null without one); lets lookups of a final type skip dynamic_cast.
    virtual const void* DeclaredTypeKey() const { return nullptr; }
    // Destroy was called; the component is gone at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }

protected:
    Component() = default;
    bool isBehaviour_ = false;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoaderAccess;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;      // Destroy requested; gone at the end of the frame
};

namespace component_detail {

// Whether T's `name` is exactly Behaviour's default (not overridden in T or a base between).
// An overload set, a hidden or an inaccessible member counts as overridden.
#define TESSVALE_INHERITS_DEFAULT(name) \
    requires { requires std::is_same_v<decltype(&T::name), void (Behaviour::*)()>; }

template <class T>
constexpr unsigned OverriddenFrameCallbacks() {
    unsigned callbacks = 0;
    if constexpr (!TESSVALE_INHERITS_DEFAULT(Update)) callbacks |= kUpdateCallback;
    if constexpr (!TESSVALE_INHERITS_DEFAULT(LateUpdate)) callbacks |= kLateUpdateCallback;
    if constexpr (!TESSVALE_INHERITS_DEFAULT(FixedUpdate)) callbacks |= kFixedUpdateCallback;
    return callbacks;
}
#undef TESSVALE_INHERITS_DEFAULT

// Whether T's contact callback `name` is exactly Component's default.
#define TESSVALE_KEEPS_CONTACT_DEFAULT(name, Argument) \
    requires { requires std::is_same_v<decltype(&T::name), void (Component::*)(Argument)>; }

template <class T>
constexpr bool OverridesContactCallbacks() {
    return !(TESSVALE_KEEPS_CONTACT_DEFAULT(OnCollisionEnter, const Collision&) &&
             TESSVALE_KEEPS_CONTACT_DEFAULT(OnCollisionStay, const Collision&) &&
             TESSVALE_KEEPS_CONTACT_DEFAULT(OnCollisionExit, const Collision&) &&
             TESSVALE_KEEPS_CONTACT_DEFAULT(OnTriggerEnter, Collider*) &&
             TESSVALE_KEEPS_CONTACT_DEFAULT(OnTriggerStay, Collider*) &&
             TESSVALE_KEEPS_CONTACT_DEFAULT(OnTriggerExit, Collider*));
}
#undef TESSVALE_KEEPS_CONTACT_DEFAULT

// One address per type, the same in every translation unit (component and subsystem keys).
template <class T>
inline constexpr char kTypeKey = 0;

// A key's bit in an object's summary of the declared keys of its components, so that looking
// for a component the object lacks seldom needs to look at its components (keys may share a bit).
inline uint64_t KeyBit(const void* key) {
    return key ? uint64_t(1) << ((reinterpret_cast<uintptr_t>(key) * uint64_t(0x9E3779B97F4A7C15)) >> 58) : 0;
}

// A final type that declared itself: an object is a T exactly when its declared key is T's.
template <class T>
concept ExactlyKeyed = std::is_final_v<T> && requires {
    typename T::DeclaredComponentType;
} && std::is_same_v<typename T::DeclaredComponentType, T>;

}  // namespace component_detail

// `component` as a T, or null: dynamic_cast, or the key comparison for a final declared type.
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (component_detail::ExactlyKeyed<T>)
        return component->DeclaredTypeKey() == &component_detail::kTypeKey<T> ? static_cast<T*>(component) : nullptr;
    else
        return dynamic_cast<T*>(component);
}

// Declares the type name a component is registered under, and which per-frame callbacks
// the type overrides. A subclass that does not declare itself gets every callback.
#define TESSVALE_COMPONENT(Type)                                                                               \
public:                                                                                                        \
    using DeclaredComponentType = Type;                                                                        \
    static constexpr const char* kTypeName = #Type;                                                            \
    const void* DeclaredTypeKey() const override { return &::engine::component_detail::kTypeKey<Type>; }       \
    const char* TypeName() const override { return kTypeName; }                                                \
    unsigned FrameCallbacks() const override {                                                                 \
        return typeid(*this) == typeid(Type) ? ::engine::component_detail::OverriddenFrameCallbacks<Type>()    \
                                             : ::engine::kAllFrameCallbacks;                                   \
    }                                                                                                          \
    bool HearsContacts() const override {                                                                      \
        return typeid(*this) != typeid(Type) || ::engine::component_detail::OverridesContactCallbacks<Type>(); \
    }

}  // namespace engine
