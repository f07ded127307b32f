#pragma once
// Makes many copies of one object template fast. The template is instantiated once, hidden,
// and its single object's fields are recorded; each copy is then built in code (components
// added, fields replayed) under its parent, with no per-copy template parsing. A template with
// children is copied through the engine's ordinary clone instead.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Vector3.h"

class VoxelBlueprint {
public:
    VoxelBlueprint() = default;
    ~VoxelBlueprint();
    VoxelBlueprint(const VoxelBlueprint&) = delete;
    VoxelBlueprint& operator=(const VoxelBlueprint&) = delete;

    // Reads the template; false when it could not be instantiated (the engine logged why). The
    // hidden instance is kept under `holderParent` (null: at the root), and goes with it.
    bool Prepare(const engine::Prefab& prefab, engine::Transform* holderParent = nullptr);
    // A new copy under `parent` with the given local placement.
    engine::GameObject* Make(engine::Transform* parent, const engine::Vector3& localPosition,
                             const engine::Vector3& localScale) const;
    // The hidden instance of the template (to look at its components).
    engine::GameObject* prototype() const { return prototype_; }
    bool copiesInCode() const { return inCode_; }

    // One recorded field value; references to the template object itself are stored by
    // component index (-1 = the object) so that copies point at their own parts.
    struct OwnRef {
        int component = -1;
    };
    using Value = std::variant<bool, int, float, double, std::string, engine::Vector2, engine::Vector3, engine::Vector4,
                               engine::Quaternion, engine::Color, engine::Vector2Int, engine::Vector3Int, OwnRef,
                               engine::Ref<engine::Object>, std::shared_ptr<engine::Asset>, size_t>;

private:
    struct ComponentRecord {
        std::string type;
        const engine::ComponentRegistry::Factory* factory = nullptr;
        bool enabled = true;
        std::vector<Value> values;
    };
    engine::GameObject* holder_ = nullptr;         // inactive parent of the prototype
    engine::Ref<engine::GameObject> holderAlive_;  // none once the holder went with its parent
    engine::GameObject* prototype_ = nullptr;
    bool inCode_ = false;
    std::string name_, tag_;
    int layer_ = 0;
    bool active_ = true;
    std::vector<ComponentRecord> components_;  // in template order, Transform left out
};
