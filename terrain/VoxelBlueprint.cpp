/*
 * Makes many copies of one prefab cheaply. Prepare instantiates a prototype under an inactive
 * holder and, if it has no children and its component types are all registered, has a Recorder
 * flatten each component's reflected fields into a list of values. Make then builds an object from
 * the factories and has a Replayer write those values back; other prefabs are copied with
 * Instantiate. Recorder and Replayer must visit the fields in the same order, since values are
 * matched by position alone. Prepare has to succeed before Make can return an object.
 */
#include "terrain/VoxelBlueprint.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

using namespace engine;

namespace {

using Value = VoxelBlueprint::Value;

// Records every declared field of a component, in declaration order.
class Recorder final : public FieldVisitor {
public:
    Recorder(const GameObject& owner, std::vector<Value>& out) : owner_(owner), out_(out) {}
    bool IsLoading() const override { return false; }
    void Visit(std::string_view, bool& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, int& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, float& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, double& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, std::string& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Vector2& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Vector3& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Vector4& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Quaternion& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Color& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Vector2Int& v) override { out_.emplace_back(v); }
    void Visit(std::string_view, Vector3Int& v) override { out_.emplace_back(v); }
    // A reference to the prototype itself becomes OwnRef{-1}, and one to its own component becomes
    // that component's index, so that each copy points at its own parts. Other targets, null
    // included, are stored as they are and shared by the copies.
    void VisitRef(std::string_view, RefField& field) override {
        Object* target = field.Get();
        if (target == &owner_) {
            out_.emplace_back(VoxelBlueprint::OwnRef{-1});
        } else if (auto* component = dynamic_cast<Component*>(target);
                   component && component->gameObject() == &owner_) {
            out_.emplace_back(VoxelBlueprint::OwnRef{owner_.IndexOfComponent(component)});
        } else {
            out_.emplace_back(Ref<Object>(target));
        }
    }
    // Only the shared pointer is recorded, so the copies use the same asset as the prototype.
    void VisitAsset(std::string_view, AssetField& field) override { out_.emplace_back(field.Shared()); }
    // A struct adds no entry of its own: its fields go straight into the list, and the Replayer
    // walks it the same way.
    void VisitStruct(std::string_view, StructField& field) override { field.Reflect(*this); }
    void VisitArray(std::string_view, ArrayField& field) override {
        // The size comes before the elements, so that the Replayer can resize first. An array of
        // three floats takes four entries: 3, then the floats.
        out_.emplace_back(field.Size());
        for (size_t i = 0; i < field.Size(); ++i) field.VisitElement(i, *this);
    }

private:
    const GameObject& owner_;
    std::vector<Value>& out_;
};

// Writes recorded values back into a fresh component of the same type.
class Replayer final : public FieldVisitor {
public:
    Replayer(GameObject& owner, const std::vector<Value>& values) : owner_(owner), values_(values) {}
    // Reflect methods see a load, so their loading steps run too: TerrainVoxel calls Follow here,
    // which does nothing before Start.
    bool IsLoading() const override { return true; }
    void Visit(std::string_view, bool& v) override { Take(v); }
    void Visit(std::string_view, int& v) override { Take(v); }
    void Visit(std::string_view, float& v) override { Take(v); }
    void Visit(std::string_view, double& v) override { Take(v); }
    void Visit(std::string_view, std::string& v) override { Take(v); }
    void Visit(std::string_view, Vector2& v) override { Take(v); }
    void Visit(std::string_view, Vector3& v) override { Take(v); }
    void Visit(std::string_view, Vector4& v) override { Take(v); }
    void Visit(std::string_view, Quaternion& v) override { Take(v); }
    void Visit(std::string_view, Color& v) override { Take(v); }
    void Visit(std::string_view, Vector2Int& v) override { Take(v); }
    void Visit(std::string_view, Vector3Int& v) override { Take(v); }
    void VisitRef(std::string_view, RefField& field) override {
        const Value* value = Next();
        if (!value) return;
        if (const auto* own = std::get_if<VoxelBlueprint::OwnRef>(value)) {
            // Indices refer to the new object's component list, so its components must all be
            // added before any values are replayed.
            const auto& parts = owner_.components();
            if (own->component < 0)
                field.Set(&owner_);
            else if (size_t(own->component) < parts.size())
                field.Set(parts[size_t(own->component)].get());
        } else if (const auto* other = std::get_if<Ref<Object>>(value)) {
            field.Set(other->Get());
        }
    }
    void VisitAsset(std::string_view, AssetField& field) override {
        if (const Value* value = Next())
            if (const auto* asset = std::get_if<std::shared_ptr<Asset>>(value)) field.SetShared(*asset);
    }
    void VisitStruct(std::string_view, StructField& field) override { field.Reflect(*this); }
    void VisitArray(std::string_view, ArrayField& field) override {
        const Value* value = Next();
        const auto* size = value ? std::get_if<size_t>(value) : nullptr;
        // Without a recorded size the array is left as the factory made it.
        if (!size) return;
        field.Resize(*size);
        for (size_t i = 0; i < *size; ++i) field.VisitElement(i, *this);
    }

private:
    // Each call uses up one entry, even if the caller then finds another type in it; past the end
    // it gives null and the field keeps its value.
    const Value* Next() { return position_ < values_.size() ? &values_[position_++] : nullptr; }
    template <class T>
    void Take(T& target) {
        if (const Value* value = Next())
            if (const auto* typed = std::get_if<T>(value)) target = *typed;
    }
    GameObject& owner_;
    const std::vector<Value>& values_;
    // Starts at 0 for one component's list, so each component needs a Replayer of its own.
    size_t position_ = 0;
};

}  // namespace

// The prototype is parented under the holder, so destroying the holder removes both.
VoxelBlueprint::~VoxelBlueprint() {
    // Not while its parent's tree is being destroyed: the holder goes with it.
    if (GameObject* holder = holderAlive_.Get(); holder && !holder->IsDestroyed() && Engine::HasCurrent())
        DestroyImmediate(holder);
}

bool VoxelBlueprint::Prepare(const Prefab& prefab, Transform* holderParent) {
    holder_ = GameObject::Create("VoxelBlueprint");
    holderAlive_ = holder_;
    holder_->SetActive(false);  // the prototype never wakes: no physics, no drawing
    if (holderParent) holder_->transform()->SetParent(holderParent, false);
    prototype_ = Instantiate(prefab, holder_->transform());
    // The holder stays until the destructor; with no prototype, Make returns null.
    if (!prototype_) return false;
    name_ = prototype_->name();
    tag_ = prototype_->tag();
    layer_ = prototype_->layer();
    // The object's own flag is read, because under the inactive holder the prototype is never
    // active in the hierarchy.
    active_ = prototype_->activeSelf();

    inCode_ = prototype_->transform()->childCount() == 0;
    const ComponentRegistry& registry = Engine::Current().componentRegistry();
    for (const auto& component : prototype_->components()) {
        // The Transform is left out here and below: a new GameObject already has one, and Make
        // sets its position and scale.
        if (component.get() == prototype_->transform()) continue;
        if (!registry.Has(component->TypeName())) inCode_ = false;
    }
    // The prototype itself serves as the source for Instantiate in this case.
    if (!inCode_) return true;
    for (const auto& component : prototype_->components()) {
        if (component.get() == prototype_->transform()) continue;
        // The enabled state is kept apart from the field values, and Make applies it after the
        // replay.
        ComponentRecord record{
            component->TypeName(), registry.FactoryFor(component->TypeName()), component->enabled(), {}};
        Recorder recorder(*prototype_, record.values);
        component->Reflect(recorder);
        components_.push_back(std::move(record));
    }
    return true;
}

GameObject* VoxelBlueprint::Make(Transform* parent, const Vector3& localPosition, const Vector3& localScale) const {
    if (!prototype_ || !holderAlive_) return nullptr;
    if (!inCode_) {
        GameObject* copy = Instantiate(prototype_, parent);
        if (!copy) return nullptr;
        copy->SetName(name_);
        copy->transform()->SetLocalPosition(localPosition);
        copy->transform()->SetLocalScale(localScale);
        copy->SetActive(active_);
        return copy;
    }
    // Filled under an inactive parent, so that nothing wakes half-made: the holder, or the
    // destination itself when it is inactive (a grid being built), which saves a re-parenting.
    Transform* park = parent && !parent->gameObject()->activeInHierarchy() ? parent : holder_->transform();
    GameObject* copy = GameObject::Create(name_);
    copy->SetTag(tag_);
    copy->SetLayer(layer_);
    copy->transform()->SetParent(park, false);
    copy->transform()->SetLocalPosition(localPosition);
    copy->transform()->SetLocalScale(localScale);
    // One more than the records, for the Transform.
    copy->ReserveComponents(components_.size() + 1);
    // All components are added before the first replay, so a reference from the first component to
    // the third finds its target.
    for (const ComponentRecord& record : components_) copy->AddComponent((*record.factory)());
    // Components in the same order as the template's, Transform first: index i + 1.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* component = copy->components()[i + 1].get();
        Replayer replayer(*copy, components_[i].values);
        component->Reflect(replayer);
        if (!components_[i].enabled) component->SetEnabled(false);
    }
    // The object is still under an inactive parent here, so setting its own flag wakes nothing.
    copy->SetActive(active_);
    // Only a copy parked under the holder moves, now fully filled; this is also how a null
    // `parent` is served. A copy built under an inactive destination is already in place.
    if (park != parent) copy->transform()->SetParent(parent, false);
    return copy;
}
