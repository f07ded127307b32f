/*
 * Runs the frame loop, holds the game objects, and keeps the lists through which behaviours are
 * started and dispatched. A registered behaviour enters the pending list and one dispatch list per
 * callback it reports; it leaves the pending list when started, or is parked while its object is
 * inactive. Behaviours remember their own slots, so removal during a loop can null an entry
 * without shifting the others, and the holes are closed later. Destroy only marks and queues;
 * RunFrame carries the queue out after the last callbacks of the frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}

// Engines nest: each remembers the one that was current before it, and its destructor puts that
// one back. Creation serials restart only when no other engine is current. This engine becomes
// current before the SceneManager is built, so Current() already works there.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      previous_(gCurrent),
      clock_(std::make_unique<WallClock>()),
      registry_(std::make_unique<ComponentRegistry>()),
      resources_(std::make_unique<Resources>(options_.assetsPath)) {
    if (!previous_) Object::RestartCreationSerials();
    gCurrent = this;
    scenes_ = std::make_unique<SceneManager>(*this);
    RegisterCoreComponents(*registry_);
}

Engine::~Engine() {
    routines_.Clear();
    // Destroy every object, survivors included, with their OnDisable/OnDestroy.
    std::vector<Ref<GameObject>> roots;
    // Held as handles, because the callbacks run while destroying one root may destroy another;
    // the handle then tests false and is skipped.
    for (auto& object : objects_)
        if (object && !object->transform()->parent()) roots.emplace_back(object.get());
    for (auto& root : roots)
        if (root) DestroyNow(root.Get());
    objects_.clear();
    subsystems_.clear();
    subsystemsByType_.clear();
    scenes_.reset();
    resources_.reset();
    gCurrent = previous_;
}

Engine& Engine::Current() {
    assert(gCurrent && "no engine is running");
    return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

GameObject* Engine::CreateGameObject(std::string name) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    raw->scene_ = scenes_->activeScene();
    // Must equal the object's position in objects_, since DestroyNow deletes through this index.
    raw->engineIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    raw->AddComponent(std::make_unique<Transform>());
    raw->activeInHierarchy_ = raw->activeSelf_;
    raw->lifecycleStarted_ = true;
    return raw;
}

void Engine::RegisterBehaviour(Behaviour* behaviour) {
    behaviour->serial_ = nextSerial_++;
    // Only the callbacks the type overrides are dispatched (a voxel field's thousands of
    // behaviours with no per-frame work cost nothing per frame).
    const unsigned callbacks = behaviour->FrameCallbacks();
    // Bit n selects list n: a type overriding Update and FixedUpdate reports 1 | 4 = 5 and enters
    // lists 0 and 2.
    for (size_t list = 0; list < kDispatchLists; ++list) {
        if (!(callbacks & (1u << list))) continue;
        behaviour->dispatchIndex_[list] = uint32_t(dispatch_[list].size());
        dispatch_[list].push_back(behaviour);
    }
    behaviour->startSlot_ = uint32_t(pendingStart_.size());
    pendingStart_.push_back(behaviour);
}

void Engine::ObjectActivated(GameObject* object) {
    // The counter spares objects with nothing parked the walk through their components.
    if (object->parkedBehaviours_ == 0) return;
    for (const auto& component : object->components_) {
        if (!component->IsBehaviour()) continue;
        auto* behaviour = static_cast<Behaviour*>(component.get());
        if (behaviour->parked_) Unpark(behaviour);
    }
}

// From here startSlot_ is a position in parkedStart_ instead of pendingStart_; parked_ tells which
// list it refers to, so the two must change together.
void Engine::Park(Behaviour* behaviour) {
    behaviour->parked_ = true;
    ++behaviour->gameObject()->parkedBehaviours_;
    behaviour->startSlot_ = uint32_t(parkedStart_.size());
    parkedStart_.push_back(behaviour);
}

void Engine::RemoveParked(Behaviour* behaviour) {
    const size_t slot = behaviour->startSlot_;
    if (slot >= parkedStart_.size() || parkedStart_[slot] != behaviour) return;  // another engine's
    // Fills the gap with the last entry: removing A from [A, B, C] leaves [C, B]. The lost order
    // does no harm, as Unpark asks for a sort. If the behaviour is itself the last entry, the next
    // line writes its slot back, so startSlot_ may be cleared only afterwards.
    parkedStart_[slot] = parkedStart_.back();
    parkedStart_[slot]->startSlot_ = uint32_t(slot);
    parkedStart_.pop_back();
    behaviour->parked_ = false;
    --behaviour->gameObject()->parkedBehaviours_;
    behaviour->startSlot_ = Behaviour::kNoSlot;
}

void Engine::Unpark(Behaviour* behaviour) {
    RemoveParked(behaviour);
    // Still parked means that it sits in another engine's list, so it must not be queued here.
    if (behaviour->parked_) return;
    behaviour->startSlot_ = uint32_t(pendingStart_.size());
    pendingStart_.push_back(behaviour);
    pendingUnordered_ = true;  // it keeps its place in the order of registration
}

// Sorts the entries from `from` on and renews their slots, which ForgetComponent uses to find
// them. Serials [7, null, 3] become [3, 7, null]. Entries before `from` are left alone, because
// RunPendingStarts has already passed them.
void Engine::SortPending(size_t from) {
    // By serial, nulls last.
    std::sort(pendingStart_.begin() + std::ptrdiff_t(from), pendingStart_.end(),
              [](const Behaviour* a, const Behaviour* b) {
                  return b == nullptr ? a != nullptr : a != nullptr && a->serial_ < b->serial_;
              });
    for (size_t i = from; i < pendingStart_.size(); ++i)
        if (Behaviour* b = pendingStart_[i]) b->startSlot_ = uint32_t(i);
    pendingUnordered_ = false;
}

void Engine::Destroy(Object* object, double delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0.0) {
        // The destroyed flag stays unset until the time comes, so the object remains in use and an
        // earlier Destroy can still take effect.
        delayedDestroys_.push_back({Ref<Object>(object), time_.time + delaySeconds});
        return;
    }
    if (auto* component = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(component)) {
            Log::Error("Destroying the Transform of '{}' is not allowed; destroy the object instead",
                       component->gameObject()->name());
            return;
        }
        if (component->destroyed_) return;
        component->destroyed_ = true;
    } else if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        if (gameObject->destroyed_) return;
        gameObject->destroyed_ = true;
    }
    // The flag set above keeps a repeated Destroy from queueing twice. The queue stores a handle,
    // so an object deleted in the meantime is simply skipped.
    destroyQueue_.push_back(Ref<Object>(object));
}

void Engine::DestroyImmediate(Object* object) {
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        DestroyNow(gameObject);
        CompactLists();
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(component)) return;
        DestroyComponentNow(component);
        CompactLists();
    }
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole hierarchy moves, not just the given object: DestroySceneObjects looks only at the
    // scene of each root, so marking a child alone would not save it.
    Transform* root = object->transform()->root();
    ForEachInHierarchy(root, true, [&](GameObject* o) { o->scene_ = scenes_->persistentScene(); });
}

void Engine::DestroyComponentNow(Component* component) {
    GameObject* owner = component->gameObject_;
    // OnDestroy is owed only to components that were awoken, and it follows deactivation. Both run
    // while the component is still in its owner's list.
    if (component->awoken_ || component->enabledCalled_) {
        owner->DeactivateComponent(component);
        if (component->awoken_) component->OnDestroy();
    }
    component->destroyed_ = true;
    ForgetComponent(component);
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) {
        // Taken out of the list before it is deleted, so its destructor does not run in the middle
        // of the erase.
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
        listsDirty_ = true;
    }
}

void Engine::DestroyNow(GameObject* object) {
    // Gather the subtree, children after parents, and take it out of the hierarchy.
    std::vector<GameObject*> tree;
    ForEachInHierarchy(object->transform(), true, [&](GameObject* o) { tree.push_back(o); });
    // The whole subtree is marked before any callback, so a Destroy aimed at one of its objects
    // from OnDisable or OnDestroy returns at once.
    for (GameObject* o : tree) o->destroyed_ = true;
    if (Transform* parent = object->transform()->parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform()), siblings.end());
        object->transform()->parent_ = nullptr;
    }
    // Callbacks run for the whole subtree before any object in it is deleted, so an OnDestroy can
    // still reach its parent, children and their components.
    for (GameObject* o : tree) {
        for (auto& component : o->components_) {
            Component* c = component.get();
            if (c->awoken_) {
                o->DeactivateComponent(c);
                c->OnDestroy();
            }
            c->destroyed_ = true;
            ForgetComponent(c);
        }
    }
    // Delete the objects (their handles stop resolving); the list is compacted later.
    for (GameObject* o : tree) objects_[o->engineIndex_].reset();
    // Until CompactLists runs, the emptied slots stay in place and keep the engineIndex_ of the
    // other objects valid.
    listsDirty_ = true;
}

void Engine::ForgetComponent(Component* component) {
    if (!component->IsBehaviour()) return;
    auto* behaviour = static_cast<Behaviour*>(component);
    routines_.StopAll(behaviour);
    for (size_t list = 0; list < kDispatchLists; ++list) {
        uint32_t& index = behaviour->dispatchIndex_[list];
        // Nulled rather than erased, because Dispatch may be walking this list by index and an
        // erase would make it skip a behaviour.
        if (index != Behaviour::kNoSlot) dispatch_[list][index] = nullptr;
        index = Behaviour::kNoSlot;
    }
    if (behaviour->parked_)
        RemoveParked(behaviour);
    else if (behaviour->startSlot_ != Behaviour::kNoSlot)
        pendingStart_[behaviour->startSlot_] = nullptr;
    behaviour->startSlot_ = Behaviour::kNoSlot;
    dispatchDirty_ = true;
}

void Engine::CompactLists() {
    if (listsDirty_) {
        listsDirty_ = false;
        // Closing the holes moves later objects, so their indices are rewritten: [A, null, C]
        // becomes [A, C], and C goes from index 2 to 1.
        std::erase_if(objects_, [](const auto& p) { return p == nullptr; });
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->engineIndex_ = i;
    }
    // A dispatch loop under way walks its list by index; it is compacted after the loop.
    if (!dispatchDirty_ || dispatching_ > 0) return;
    dispatchDirty_ = false;
    for (size_t list = 0; list < kDispatchLists; ++list) {
        std::erase(dispatch_[list], nullptr);
        for (size_t i = 0; i < dispatch_[list].size(); ++i) dispatch_[list][i]->dispatchIndex_[list] = uint32_t(i);
    }
}

void Engine::ProcessDestroyQueue() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (!it->object) {
            it = delayedDestroys_.erase(it);
        } else if (time_.time >= it->atTime) {
            // The object is fetched before the erase invalidates the entry. Calling Destroy
            // without a delay adds only to destroyQueue_, so this walk over delayedDestroys_ is
            // not disturbed.
            Object* object = it->object.Get();
            it = delayedDestroys_.erase(it);
            Destroy(object);
        } else {
            ++it;
        }
    }
    // Destroys requested by OnDestroy callbacks are handled in the same pass.
    while (!destroyQueue_.empty()) {
        // Works on a batch moved out of the member, since callbacks may append to destroyQueue_
        // while it is processed. A handle can be empty by its turn if its object went with a
        // parent earlier in the batch.
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        for (auto& ref : queue) {
            Object* object = ref.Get();
            if (!object) continue;
            if (auto* gameObject = dynamic_cast<GameObject*>(object))
                DestroyNow(gameObject);
            else if (auto* component = dynamic_cast<Component*>(object))
                DestroyComponentNow(component);
        }
    }
    CompactLists();
}

void Engine::DestroySceneObjects() {
    // Subsystems are told first, while the scene's objects still exist.
    for (auto& subsystem : subsystems_) subsystem->OnSceneUnloading();
    std::vector<Ref<GameObject>> roots;
    for (auto& object : objects_)
        if (object && !object->transform()->parent() && object->scene_ != scenes_->persistentScene())
            roots.emplace_back(object.get());
    for (auto& root : roots)
        if (root) DestroyNow(root.Get());
    CompactLists();
}

void Engine::RunPendingStarts() {
    // Start runs once, the first time a behaviour is active and enabled before an update,
    // in registration order. Starts may create or activate behaviours: those after the one
    // starting are started in the same pass, earlier ones in the next.
    if (pendingStart_.empty()) return;
    if (pendingUnordered_) SortPending(0);
    uint64_t last = 0;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        // `last` keeps the pass moving forward. If the Start of serial 5 activates serial 3, that
        // one sorts in behind it, is skipped because 3 <= 5, and stays listed for the next pass.
        // This test also relies on serials being above 0.
        if (!b || b->serial_ <= last) continue;
        last = b->serial_;
        if (b->IsActiveAndEnabled()) {
            // Cleared before the call, because Start may destroy its own behaviour, and
            // ForgetComponent would then write through a stale slot.
            pendingStart_[i] = nullptr;
            b->startSlot_ = Behaviour::kNoSlot;
            b->started_ = true;
            b->Start();
            // Behaviours activated by Start rejoined the list at its end; put the rest of
            // the pass back in order.
            if (pendingUnordered_) SortPending(i + 1);
        } else if (!b->gameObject()->activeInHierarchy()) {
            // Waits outside the list until its object is activated.
            pendingStart_[i] = nullptr;
            // A behaviour that is merely disabled on an active object is not parked; it stays
            // pending and is checked again on each pass.
            Park(b);
        }
    }
    std::erase(pendingStart_, nullptr);
    for (size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->startSlot_ = uint32_t(i);
    // Behaviours skipped as too early can leave the list out of order, so the next pass is told
    // whether to sort.
    pendingUnordered_ = !std::is_sorted(pendingStart_.begin(), pendingStart_.end(),
                                        [](const Behaviour* a, const Behaviour* b) { return a->serial_ < b->serial_; });
}

void Engine::Dispatch(DispatchList list) {
    // While this is above zero, CompactLists leaves the dispatch lists alone, which keeps the
    // indices of the loop below valid.
    ++dispatching_;
    const std::vector<Behaviour*>& behaviours = dispatch_[list];
    // Behaviours added by the callbacks wait for the next pass.
    const size_t count = behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours[i];
        if (!b || !b->started_ || !b->IsActiveAndEnabled()) continue;
        switch (list) {
            case kUpdateList:
                b->Update();
                break;
            case kLateUpdateList:
                b->LateUpdate();
                break;
            case kFixedUpdateList:
                b->FixedUpdate();
                break;
            case kDispatchLists:
                break;
        }
    }
    --dispatching_;
}

void Engine::RunFixedSteps() {
    time_.fixedAccumulator += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    // Runs as many whole steps as the accumulated time holds and carries the rest over: with a
    // step of 0.02 and a frame of 0.05, two steps run and 0.01 remains. The small tolerance stops
    // rounding from delaying a step that is due, and the test for a positive step prevents an
    // endless loop.
    while (time_.fixedAccumulator + 1e-9 >= step && step > 0.0) {
        time_.fixedAccumulator -= step;
        time_.inFixedTimeStep = true;
        time_.fixedTime += step;
        // Repeated for each step, so a behaviour created in one step can be started before the
        // next step's FixedUpdate.
        RunPendingStarts();
        Dispatch(kFixedUpdateList);
        for (auto& subsystem : subsystems_) subsystem->FixedStep(step);
        ++time_.fixedStepCount;
        routines_.TickFixedStep();
        time_.inFixedTimeStep = false;
    }
}

void Engine::RunFrame(double unscaledDt) {
    Engine* outer = gCurrent;
    // Free functions such as Destroy act on the current engine, so callbacks in this frame must
    // find this one even if another was current before.
    gCurrent = this;
    time_.BeginFrame(unscaledDt);

    for (auto& subsystem : subsystems_) subsystem->BeginFrame();
    RunPendingStarts();
    RunFixedSteps();

    // Catches behaviours created or activated during the fixed steps, which could otherwise miss
    // this frame's Update.
    RunPendingStarts();
    Dispatch(kUpdateList);
    routines_.TickFrame();
    Dispatch(kLateUpdateList);
    for (auto& subsystem : subsystems_) subsystem->LateFrame();

    // Queued objects go only after Update, routines, LateUpdate and LateFrame have run, and before
    // a pending scene load is processed.
    ProcessDestroyQueue();
    scenes_->ProcessPendingLoad();
    for (auto& subsystem : subsystems_) subsystem->EndFrame();
    gCurrent = outer;
}

void Destroy(Object* object, float delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }
void DestroyImmediate(Object* object) { Engine::Current().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { Engine::Current().DontDestroyOnLoad(object); }

RoutineId Behaviour::StartCoroutine(Routine routine) {
    // Only the object's active state counts; a disabled behaviour on an active object may still
    // start routines. A refusal returns an empty id.
    if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyed()) {
        Log::Warn("Routine not started: '{}' is inactive", gameObject() ? gameObject()->name() : std::string("?"));
        return {};
    }
    return Engine::Current().routines().Start(this, std::move(routine));
}
void Behaviour::StopCoroutine(RoutineId id) { Engine::Current().routines().Stop(id); }
void Behaviour::StopAllCoroutines() { Engine::Current().routines().StopAll(this); }

}  // namespace engine
