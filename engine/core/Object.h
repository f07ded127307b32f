#pragma once
// Base of everything that lives in a scene, and the generation-checked handles that
// refer to it. A handle to a destroyed object reads as none, never as a dangling pointer.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Index 0 is never used, so a default handle is "none".
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
};

// Slot table shared by all objects (main thread only). A slot's generation grows
// each time its object dies, so stale handles stop resolving.
class ObjectRegistry {
public:
    static ObjectRegistry& Get();

    ObjectHandle Register(Object* object);
    void Unregister(ObjectHandle handle);
    Object* Resolve(ObjectHandle handle) const {
        if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }
    size_t LiveCount() const { return slots_.size() - 1 - freeList_.size(); }

private:
    ObjectRegistry() { slots_.push_back({}); }
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeList_;
};

class Object {
public:
    Object() : handle_(ObjectRegistry::Get().Register(this)), serial_(++serialCounter_) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectRegistry::Get().Unregister(handle_); }

    ObjectHandle Handle() const { return handle_; }
    // Stable for the object's life; unique among live objects.
    uint64_t InstanceId() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }
    // The order of creation, counted from the start of the outermost running engine: the same
    // for the same run however many runs the process made before (unlike InstanceId, whose
    // slots are reused), so whatever is ordered by it comes out the same way every run.
    uint64_t CreationSerial() const { return serial_; }
    // Called when an engine starts with no other running.
    static void RestartCreationSerials() { serialCounter_ = 0; }

private:
    ObjectHandle handle_;
    uint64_t serial_;
    static inline uint64_t serialCounter_ = 0;
};

// Weak reference to an Object (or subclass). Reads as null once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->Handle() : ObjectHandle{}) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(ObjectRegistry::Get().Resolve(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectHandle Handle() const { return handle_; }
    void Reset() { handle_ = {}; }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    ObjectHandle handle_;
};

}  // namespace engine
