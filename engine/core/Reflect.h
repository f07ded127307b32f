#pragma once
// One declaration of a component's scene-settable fields serves loading, saving,
// cloning and inspecting:
//
//   void Reflect(FieldVisitor& v) override {
//       Behaviour::Reflect(v);
//       v("m_Topspeed", m_Topspeed);
//       v("target", target);        // Ref<Transform>: a path inside the file
//       v("wheels", wheels);        // std::vector<...>
//   }
//
// Supported: bool, int, float, double, std::string, enums (as their integer), the math
// types, Ref<T> to objects or components, AssetRef<T>, structs with a Reflect member,
// and std::vector of any of these.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorInt.h"

namespace engine {

class Asset;
class Component;
class GameObject;
class FieldVisitor;

// Type-erased access to a Ref<T> field.
class RefField {
public:
    virtual ~RefField() = default;
    virtual Object* Get() const = 0;
    // Points the field at `object` (or, for component fields given an object, its first
    // component of the field's type). Returns false when the type does not fit.
    virtual bool Set(Object* object) = 0;
    virtual bool IsComponentRef() const = 0;
};

// Type-erased access to an AssetRef<T> field.
class AssetField {
public:
    virtual ~AssetField() = default;
    virtual std::string& Path() = 0;
    // Loads the asset named by Path() (an empty path clears it).
    virtual void Resolve() = 0;
    // The asset itself, for clones (which share it, whether or not it has a path).
    virtual std::shared_ptr<Asset> Shared() const = 0;
    // Returns false when `asset` is not of the field's type.
    virtual bool SetShared(std::shared_ptr<Asset> asset) = 0;
};

class ArrayField {
public:
    virtual ~ArrayField() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t size) = 0;
    // Visits element `index` as an unnamed field.
    virtual void VisitElement(size_t index, FieldVisitor& visitor) = 0;
};

class StructField {
public:
    virtual ~StructField() = default;
    virtual void Reflect(FieldVisitor& visitor) = 0;
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) {
    t.Reflect(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // True when the visit writes values into the object (loading, cloning).
    virtual bool IsLoading() const = 0;

    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vector2& value) = 0;
    virtual void Visit(std::string_view name, Vector3& value) = 0;
    virtual void Visit(std::string_view name, Vector4& value) = 0;
    virtual void Visit(std::string_view name, Quaternion& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void Visit(std::string_view name, Vector2Int& value) = 0;
    virtual void Visit(std::string_view name, Vector3Int& value) = 0;
    virtual void VisitRef(std::string_view name, RefField& field) = 0;
    virtual void VisitAsset(std::string_view name, AssetField& field) = 0;
    virtual void VisitStruct(std::string_view name, StructField& field) = 0;
    virtual void VisitArray(std::string_view name, ArrayField& field) = 0;

    template <class T>
    void operator()(std::string_view name, T& value);
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
class RefFieldOf final : public RefField {
public:
    explicit RefFieldOf(Ref<T>& ref) : ref_(ref) {}
    Object* Get() const override { return ref_.Get(); }
    bool Set(Object* object) override {
        if (!object) {
            ref_.Reset();
            return true;
        }
        if (auto* typed = dynamic_cast<T*>(object)) {
            ref_ = Ref<T>(typed);
            return true;
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* owner = dynamic_cast<GameObject*>(object)) return SetFromObject(owner);
        }
        return false;
    }
    bool IsComponentRef() const override { return !std::is_same_v<T, GameObject>; }

private:
    bool SetFromObject(GameObject* owner) {
        if (T* component = owner->GetComponent<T>()) {
            ref_ = Ref<T>(component);
            return true;
        }
        return false;
    }
    Ref<T>& ref_;
};

template <class T>
class ArrayFieldOf final : public ArrayField {
public:
    explicit ArrayFieldOf(std::vector<T>& items) : items_(items) {}
    size_t Size() const override { return items_.size(); }
    void Resize(size_t size) override { items_.resize(size); }
    void VisitElement(size_t index, FieldVisitor& visitor) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool value = items_[index];
            visitor("", value);
            items_[index] = value;
        } else {
            visitor("", items_[index]);
        }
    }

private:
    std::vector<T>& items_;
};

template <class T>
class StructFieldOf final : public StructField {
public:
    explicit StructFieldOf(T& value) : value_(value) {}
    void Reflect(FieldVisitor& visitor) override { value_.Reflect(visitor); }

private:
    T& value_;
};

}  // namespace detail

template <class T>
class AssetRef;

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int raw = static_cast<int>(value);
        Visit(name, raw);
        value = static_cast<T>(raw);
    } else if constexpr (detail::IsRef<T>::value) {
        detail::RefFieldOf<std::remove_pointer_t<decltype(value.Get())>> field(value);
        VisitRef(name, field);
    } else if constexpr (requires { value.MakeField(); }) {
        auto field = value.MakeField();  // AssetRef<T>
        VisitAsset(name, field);
    } else if constexpr (requires {
                             value.size();
                             value.resize(0);
                             typename T::value_type;
                         } &&
                         !std::is_same_v<T, std::string>) {
        detail::ArrayFieldOf<typename T::value_type> field(value);
        VisitArray(name, field);
    } else if constexpr (Reflectable<T>) {
        detail::StructFieldOf<T> field(value);
        VisitStruct(name, field);
    } else {
        Visit(name, value);
    }
}

}  // namespace engine
