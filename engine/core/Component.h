#pragma once
// Components attach to a GameObject. Every component gets the lifecycle callbacks of
// creation, enabling and destruction; only behaviours (see Behaviour.h) are dispatched
// per frame and per physics step.

#include <string>
#include <vector>

#include "engine/core/Collision.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;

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

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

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

// Declares the type name a component is registered under.
#define TESSVALE_COMPONENT(Type)                              \
public:                                                       \
    static constexpr const char* kTypeName = #Type;           \
    const char* TypeName() const override { return kTypeName; }

}  // namespace engine
