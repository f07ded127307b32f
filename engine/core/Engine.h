#pragma once
// The running engine: owns the scene objects, time, routines, scenes, resources and
// the subsystems (input, physics, rendering, audio) plugged into its frame.
//
// Frame order: input -> fixed steps (accumulated in scaled time, none at time scale 0),
// each FixedUpdate then physics then its contacts and fixed-step routines -> Update ->
// routines -> LateUpdate -> render -> end of frame (destroys, scene loads).

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour;
class ComponentRegistry;
class Prefab;
class Resources;
class SceneManager;

// A service plugged into the frame. Hooks run in the order the subsystems were added.
class EngineSubsystem {
public:
    virtual ~EngineSubsystem() = default;
    virtual void BeginFrame() {}          // before any update: input, finished loads
    virtual void FixedStep(double dt) {}  // after FixedUpdate: physics and contacts
    virtual void LateFrame() {}           // after LateUpdate: rendering, audio
    virtual void EndFrame() {}            // after destroys and scene loads
    virtual void OnSceneUnloading() {}    // before the old scene's objects go
};

struct EngineOptions {
    std::filesystem::path assetsPath;  // root of the installed assets
    bool headless = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one constructed and not yet destroyed).
    static Engine& Current();
    static bool HasCurrent();

    const EngineOptions& options() const { return options_; }
    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    SceneManager& scenes() { return *scenes_; }
    Resources& resources() { return *resources_; }
    ComponentRegistry& componentRegistry() { return *registry_; }

    // Subsystems, looked up by type.
    template <class T, class... Args>
    T& AddSubsystem(Args&&... args);
    template <class T>
    T* GetSubsystem() const;

    // Frames.
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
    void Tick() { RunFrame(clock_->NextFrameDelta()); }
    void RunFrame(double unscaledDt);
    // Asks the run to stop after this frame; a non-zero `exitCode` says the run failed (the
    // first non-zero code given is kept).
    void Quit(int exitCode = 0) {
        quitRequested_ = true;
        if (exitCode_ == 0) exitCode_ = exitCode;
    }
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // Objects.
    GameObject* CreateGameObject(std::string name);
    void Destroy(Object* object, double delaySeconds = 0.0);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Destroys every object that does not survive scene loads (used by scene changes).
    void DestroySceneObjects();

    // Called by GameObject when a behaviour joins an object.
    void RegisterBehaviour(Behaviour* behaviour);
    // Called by GameObject when an object becomes active in the hierarchy.
    void ObjectActivated(GameObject* object);

private:
    enum DispatchList : size_t { kUpdateList, kLateUpdateList, kFixedUpdateList, kDispatchLists };

    void RunPendingStarts();
    void SortPending(size_t from);
    void Park(Behaviour* behaviour);
    void Unpark(Behaviour* behaviour);
    void RemoveParked(Behaviour* behaviour);
    void Dispatch(DispatchList list);
    void RunFixedSteps();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void ForgetComponent(Component* component);
    void CompactLists();

    EngineOptions options_;
    Engine* previous_ = nullptr;
    TimeState time_;
    RoutineScheduler routines_{time_};
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<ComponentRegistry> registry_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    // Behaviours whose type overrides Update, LateUpdate, FixedUpdate, in registration order
    // (null: gone, until the list is compacted).
    std::array<std::vector<Behaviour*>, kDispatchLists> dispatch_;
    int dispatching_ = 0;  // dispatch loops running; the lists are not compacted under them
    bool dispatchDirty_ = false;
    // Behaviours waiting for Start, by registration serial (null: started or gone). Those
    // found on an inactive object wait in parkedStart_ instead (any order) until it is
    // activated, so that the pending list holds only what may start.
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> parkedStart_;
    bool pendingUnordered_ = false;
    uint64_t nextSerial_ = 1;
    struct DelayedDestroy {
        Ref<Object> object;
        double atTime;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Object>> destroyQueue_;
    bool listsDirty_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;

    std::vector<std::unique_ptr<EngineSubsystem>> subsystems_;
    // By type key (a handful, looked up many times a frame: no hashing of type names).
    std::vector<std::pair<const void*, EngineSubsystem*>> subsystemsByType_;
};

// Game-facing lifetime functions (they act on the current engine).
void Destroy(Object* object, float delaySeconds = 0.0f);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);
// Clones a live object with its children and components; references inside the
// cloned tree point at the clones, references outside it are kept.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Creates the objects of a template (prefab). Returns the root, or null on failure.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    const GameObject* source = original->gameObject();
    const int index = source->IndexOfComponent(original);
    GameObject* clone = Instantiate(source, parent);
    return clone && index >= 0 ? dynamic_cast<T*>(clone->components()[size_t(index)].get()) : nullptr;
}

template <class T, class... Args>
T& Engine::AddSubsystem(Args&&... args) {
    auto subsystem = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *subsystem;
    const void* key = &component_detail::kTypeKey<T>;
    auto it = std::find_if(subsystemsByType_.begin(), subsystemsByType_.end(),
                           [key](const auto& entry) { return entry.first == key; });
    if (it != subsystemsByType_.end())
        it->second = subsystem.get();
    else
        subsystemsByType_.emplace_back(key, subsystem.get());
    subsystems_.push_back(std::move(subsystem));
    return ref;
}

template <class T>
T* Engine::GetSubsystem() const {
    for (const auto& [key, subsystem] : subsystemsByType_)
        if (key == &component_detail::kTypeKey<T>) return static_cast<T*>(subsystem);
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (const auto& object : Engine::Current().objects()) {
        if (object->IsDestroyed() || (!includeInactive && !object->activeInHierarchy())) continue;
        if (T* component = object->GetComponent<T>()) return component;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> result;
    for (const auto& object : Engine::Current().objects()) {
        if (object->IsDestroyed() || (!includeInactive && !object->activeInHierarchy())) continue;
        for (T* component : object->GetComponents<T>()) result.push_back(component);
    }
    return result;
}

}  // namespace engine
