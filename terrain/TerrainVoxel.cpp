/*
 * Keeps a voxel's dug and visible flags in step with its collider and renderer. Dig and Fill
 * switch the collider themselves and then call Follow, which reaches ApplyVisibility only once the
 * voxel has started.
 */
#include "terrain/TerrainVoxel.h"

#include "terrain/VoxelLooks.h"

using namespace engine;

void TerrainVoxel::Reflect(FieldVisitor& v) {
    v("x", x);
    v("y", y);
    v("z", z);
    v("myIndex", myIndex);
    v("isDug", isDug);
    v("unDiggable", unDiggable);
    v("mainRenderer", mainRenderer);
    v("isVisible", isVisible);
    v("visibleOverride", visibleOverride);
    // A load can change the flags of a voxel already running, so its renderer must catch up.
    if (v.IsLoading()) Follow();
}

void TerrainVoxel::Awake() {
    // A template that names no renderer means the voxel's own.
    if (!mainRenderer) mainRenderer = GetComponent<MeshRenderer>();
}

void TerrainVoxel::ApplyVisibility() {
    MeshRenderer* renderer = mainRenderer.Get();
    if (!renderer) return;
    const bool show = ShouldShow();
    // SetEnabled is called only on a real change, so repeated calls cost little.
    if (renderer->enabled() != show) renderer->SetEnabled(show);
}

Collider* TerrainVoxel::voxelCollider() const {
    // The lookup is kept in `collider_` and repeated only while that reference is empty.
    if (!collider_) collider_ = GetComponent<Collider>();
    return collider_.Get();
}

void TerrainVoxel::Dig() {
    // An undiggable voxel keeps its flags and collider untouched; Fill has no such check.
    if (unDiggable) return;
    if (Collider* collider = voxelCollider()) collider->SetEnabled(false);
    isVisible = false;
    isDug = true;
    Follow();
}

void TerrainVoxel::Fill() {
    isDug = false;
    if (Collider* collider = voxelCollider()) collider->SetEnabled(true);
    isVisible = true;
    Follow();
}

void TerrainVoxel::SetTexture(const std::shared_ptr<Texture>& newTex) {
    MeshRenderer* renderer = mainRenderer.Get();
    if (!renderer || renderer->materials.empty()) return;
    renderer->SetSharedMaterial(VoxelLooks::WithTexture(renderer->materials[0].shared(), newTex));
}

void TerrainVoxel::SetShader(ShaderKind newShader) {
    MeshRenderer* renderer = mainRenderer.Get();
    if (!renderer || renderer->materials.empty()) return;
    renderer->SetSharedMaterial(VoxelLooks::WithShader(renderer->materials[0].shared(), newShader));
}
