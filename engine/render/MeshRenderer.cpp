/*
 * Connects an object's mesh and materials to the render registry. MeshFilter resolves a mesh name
 * when the mesh is asked for; MeshRenderer finds that filter, registers itself while enabled, and
 * queues itself in voxelChanges when its voxel flag, materials or placement change. Queuing works
 * only between OnEnable() and OnDisable().
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderScene.h"

namespace engine {

const std::shared_ptr<Mesh>& MeshFilter::mesh() const {
    if (resolvedName_ != meshName) {
        // Noted before the lookup, so a name that fails is logged once, not on each call.
        resolvedName_ = meshName;
        if (!meshName.empty()) {
            mesh_ = Mesh::GetPrimitive(meshName);
            asset_.reset();
            // Not a primitive: a mesh file under Resources (its loader logs why one does not read).
            if (!mesh_ && Engine::HasCurrent()) asset_ = Engine::Current().resources().Load<MeshAsset>(meshName);
            if (asset_) mesh_ = asset_->mesh;
            if (!mesh_) Log::Error("MeshFilter on '{}': no built-in mesh or mesh file called '{}'", name(), meshName);
        }
    }
    return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    asset_.reset();
    // The name is kept only for the shared primitive itself. A mesh from MakeCubeMesh() is also
    // called "Cube" but is another object, so it gets an empty name.
    meshName = mesh_ && Mesh::GetPrimitive(mesh_->name) == mesh_ ? mesh_->name : std::string();
    // Marks the name as resolved, so mesh() returns the mesh given here instead of looking one up.
    resolvedName_ = meshName;
}

void MeshRenderer::Reflect(FieldVisitor& v) {
    v("materials", materials);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
    v("voxel", voxel_);
}

void MeshRenderer::OnEnable() {
    RenderRegistry& registry = RenderRegistry::Get();
    registry.meshRenderers.Add(this);
    registered_ = true;
    if (!voxelState.inGrid) registry.drawnAlone.Add(this);
    // Without the transform's placement listener (another renderer on the object holds it),
    // the render scene looks at this one every frame instead.
    Transform* t = transform();
    if (!t->placementListener()) t->SetPlacementListener(this);
    registry.voxelChanges.Add(this);
}

void MeshRenderer::OnDisable() {
    RenderRegistry& registry = RenderRegistry::Get();
    registry.meshRenderers.Remove(this);
    // From here on NoteVoxelChange() does nothing, so releasing the voxel cannot queue this
    // renderer again.
    registered_ = false;
    if (voxelState.inGrid && voxelState.scene) voxelState.scene->ReleaseVoxel(*this);
    voxelState.inGrid = false;
    registry.drawnAlone.Remove(this);
    registry.voxelChanges.Remove(this);
    Transform* t = transform();
    if (t->placementListener() == this) t->SetPlacementListener(nullptr);
}

// Repeats the removals so that no registry list or transform keeps a pointer to a destroyed
// renderer.
MeshRenderer::~MeshRenderer() {
    RenderRegistry& registry = RenderRegistry::Get();
    registry.meshRenderers.Remove(this);
    registry.drawnAlone.Remove(this);
    registry.voxelChanges.Remove(this);
    if (gameObject())
        if (Transform* t = transform(); t && t->placementListener() == this) t->SetPlacementListener(nullptr);
}

void MeshRenderer::SetVoxel(bool value) {
    if (voxel_ == value) return;
    voxel_ = value;
    NoteVoxelChange();
}

void MeshRenderer::OnPlacementChanged(Transform&) {
    // inGrid counts too: a renderer whose voxel flag was just cleared may still occupy a grid
    // cell.
    if (voxel_ || voxelState.inGrid) NoteVoxelChange();
}

bool MeshRenderer::hearsPlacement() const {
    return gameObject() && transform()->placementListener() == static_cast<const PlacementListener*>(this);
}

void MeshRenderer::NoteVoxelChange() {
    if (registered_) RenderRegistry::Get().voxelChanges.Add(this);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials.empty()) materials.emplace_back();
    materials[0].Set(std::move(material));
    // Forgets any private copy, so the next material() call clones again rather than editing the
    // shared one.
    ownsMaterial_ = false;
    NoteVoxelChange();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials.clear();
    for (auto& material : list) {
        materials.emplace_back();
        materials.back().Set(std::move(material));
    }
    ownsMaterial_ = false;
    NoteVoxelChange();
}

// The first call swaps slot 0 for a clone, so edits stay with this renderer; later calls return
// the same clone.
Material* MeshRenderer::material() {
    if (!ownsMaterial_) {
        auto copy = sharedMaterial() ? sharedMaterial()->Clone() : Material::Create();
        if (materials.empty()) materials.emplace_back();
        materials[0].Set(std::move(copy));
        ownsMaterial_ = true;
        NoteVoxelChange();
    }
    return sharedMaterial();
}

const Mesh* MeshRenderer::mesh() const {
    MeshFilter* filter = filter_.Get();
    // The remembered filter is looked up again if it is gone or belongs to another object.
    if (!filter || filter->gameObject() != gameObject()) {
        filter = GetComponent<MeshFilter>();
        filter_ = Ref<MeshFilter>(filter);
    }
    return filter ? filter->mesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!m) return Bounds(transform()->position(), Vector3::Zero());
    return TransformBounds(m->bounds(), transform()->localToWorldMatrix());
}

}  // namespace engine
