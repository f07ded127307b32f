#pragma once
// MeshFilter holds the mesh (a built-in primitive or a mesh file by name, or one set in code); MeshRenderer
// draws it with one material per submesh.
//
// `voxel` marks a renderer as a cell of a voxel field: while its object is a unit cube
// placed on the grid of its parent's space (integer steps from the first voxel there,
// axis-aligned, scale 1), it is drawn inside a face-culled chunk mesh instead of on its own.
// The chunks move with the parent. Switching it off, moving it off the grid relative to its
// parent or changing its material updates its chunk; nothing else is needed.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/VectorInt.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

class MeshAsset;
class RenderScene;
struct VoxelSpace;

class MeshFilter final : public Component {
    TESSVALE_COMPONENT(MeshFilter)

public:
    // A primitive name ("Cube", "Sphere", ...) or a mesh file's resource path in scene files.
    std::string meshName;

    void Reflect(FieldVisitor& v) override { v("mesh", meshName); }
    const std::shared_ptr<Mesh>& mesh() const;
    void SetMesh(std::shared_ptr<Mesh> mesh);

private:
    mutable std::shared_ptr<Mesh> mesh_;
    mutable std::shared_ptr<MeshAsset> asset_;  // keeps a loaded mesh file cached
    mutable std::string resolvedName_;
};

class MeshRenderer final : public Component, private PlacementListener {
    TESSVALE_COMPONENT(MeshRenderer)

public:
    std::vector<AssetRef<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    bool voxel() const { return voxel_; }
    void SetVoxel(bool value);

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~MeshRenderer() override;

    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].Get(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
    // This renderer's own copy of its first material (made on first use), for changes that
    // must not reach other renderers.
    Material* material();

    // World-space box around the drawn mesh (empty without a mesh).
    Bounds bounds() const;
    // The mesh of this object's MeshFilter, or null.
    const Mesh* mesh() const;

    // Voxel bookkeeping, owned by the render scene.
    struct VoxelState {
        RenderScene* scene = nullptr;  // whose grid holds the cell
        VoxelSpace* space = nullptr;   // the grid (of the parent's space) holding it
        bool inGrid = false;
        Vector3Int cell;
        const Material* material = nullptr;
        uint64_t materialVersion = 0;
        // The placement last looked at: the parent and the local position, rotation, scale.
        const Transform* parent = nullptr;
        float placement[10] = {};
    };
    VoxelState voxelState;
    // Where this renderer sits in the registry's renderer lists (-1: not in it).
    int listSlots[RendererList::kSlotCount] = {-1, -1};
    // Whether moves of this renderer's object reach it (false: the render scene must poll it).
    bool hearsPlacement() const;

private:
    void OnPlacementChanged(Transform& transform) override;
    // Asks the render scene to look at this renderer's voxel cell again.
    void NoteVoxelChange();

    bool voxel_ = false;
    bool registered_ = false;  // enabled: in the registry's lists
    bool ownsMaterial_ = false;
    mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
