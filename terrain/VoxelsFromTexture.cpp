/*
 * Builds a one-layer field of voxel objects from a picture, one voxel per pixel, and grades
 * digging by the share of voxels whose dug state matches the picture. Start saves the pose and
 * calls CreateTerrain, which clears the old field, has Generate build the new one and stores the
 * share that is right before any digging. CalculateGrade later measures the share again and hands
 * both to ScaledGrade. targetVoxelsState and currentVoxelState run in parallel, so position p in
 * both means the same pixel.
 */
#include "terrain/VoxelsFromTexture.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "terrain/ScaledGrade.h"
#include "terrain/VoxelBlueprint.h"

using namespace engine;

void VoxelsFromTexture::Reflect(FieldVisitor& v) {
    TaskBase::Reflect(v);
    v("voxelPrefab_Base", voxelPrefab_Base);
    v("voxelPrefab_Target", voxelPrefab_Target);
    v("terrainMap", terrainMap);
    v("terrainScale", terrainScale);
}

// Only fully opaque pure black marks a pixel to dig; transparent black or (1, 0, 0) does not.
bool VoxelsFromTexture::IsDigPixel(const Color32& pixel) {
    return pixel.r == 0 && pixel.g == 0 && pixel.b == 0 && pixel.a == 255;
}

void VoxelsFromTexture::Start() {
    // Saved once, so a later CreateTerrain builds at the same place even if this object has moved
    // since.
    startPointPosition = transform()->position();
    startPointRotation = transform()->rotation();
    CreateTerrain();
}

void VoxelsFromTexture::DestroyField() {
    // The voxels are children of this container and go with it.
    if (startPoint) engine::Destroy(startPoint.Get());
    startPoint = nullptr;
    targetVoxelsState.clear();
    currentVoxelState.clear();
}

void VoxelsFromTexture::CreateTerrain() {
    DestroyField();
    Generate();
    // An empty field gives 0/0: NaN, which no grade threshold meets.
    startingState = float(GetVoxelsCorrect()) / float(targetVoxelsState.size());
}

void VoxelsFromTexture::Generate() {
    targetVoxelsState.clear();
    currentVoxelState.clear();
    const std::shared_ptr<Prefab> base = voxelPrefab_Base.shared();
    const std::shared_ptr<Prefab> target = voxelPrefab_Target.shared();
    if (!base || !target || !terrainMap) {
        Log::Error("VoxelsFromTexture '{}': no {} set; no dig field built", gameObject()->name(),
                   !base     ? "voxelPrefab_Base"
                   : !target ? "voxelPrefab_Target"
                             : "terrainMap");
        // Both lists stay empty, and CreateTerrain has already removed the old field by now.
        return;
    }
    GameObject* container = Instantiate(*base);
    if (!container) {
        Log::Error("VoxelsFromTexture '{}': voxelPrefab_Base could not be made; no dig field built",
                   gameObject()->name());
        return;
    }
    // Stored before the later early return, so that DestroyField can still remove a container that
    // got no voxels.
    startPoint = container;
    if (Collider* collider = container->GetComponent<Collider>()) collider->SetEnabled(false);
    // The container sits exactly where voxel 0 is; drawn, it would stay visible once voxel 0 is dug.
    if (MeshRenderer* renderer = container->GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
    // Real voxels count from 0, so -1 keeps the container from passing for voxel 0.
    if (SimpleTerrainVoxel* voxel = container->GetComponent<SimpleTerrainVoxel>()) voxel->myIndex = -1;
    container->transform()->SetPosition(startPointPosition);
    container->transform()->SetLocalScale(terrainScale);
    container->transform()->SetParent(transform()->parent(), true);

    VoxelBlueprint keep, dig;
    // One blueprint per template, each prepared once before the pixel loop. On failure the
    // container remains but the lists are empty.
    if (!keep.Prepare(*base) || !dig.Prepare(*target)) return;
    const Texture2D& map = terrainMap->image();
    const int width = map.width(), height = map.height();
    targetVoxelsState.reserve(size_t(width) * size_t(height));
    currentVoxelState.reserve(size_t(width) * size_t(height));
    bool missingVoxel = false;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            // Map rows count from the bottom; the picture's row 0 is its top.
            const bool toDig = IsDigPixel(map.GetPixel(j, height - 1 - i));
            // Positions are in the container's units, one per voxel, so terrainScale sets both the
            // size and the spacing of the voxels.
            GameObject* object =
                (toDig ? dig : keep)
                    .Make(container->transform(), Vector3(float(j), 0.0f, float(i)), Vector3(1.0f, 1.0f, 1.0f));
            SimpleTerrainVoxel* voxel = object ? object->GetComponent<SimpleTerrainVoxel>() : nullptr;
            if (voxel) {
                // Equals the voxel's place in both lists, as one entry is pushed per pixel: with
                // width 8, j = 3 and i = 2 give 19.
                voxel->myIndex = j + i * width;
                if (toDig) voxel->hideUIOnHit = true;
            } else {
                missingVoxel = true;
            }
            targetVoxelsState.push_back(toDig);
            // Null is stored as well, to keep the two lists in step.
            currentVoxelState.emplace_back(voxel);
        }
    }
    if (missingVoxel)
        Log::Error("VoxelsFromTexture '{}': a voxel template carries no SimpleTerrainVoxel; those voxels count as dug",
                   gameObject()->name());
    // The children turn with the container, so the whole field swings about voxel 0, which sits at
    // its pivot.
    container->transform()->SetRotation(startPointRotation);
}

// Voxels rightly left alone count too, so an untouched field already scores: with 100 pixels of
// which 30 are to be dug, 70 are correct. Digging a voxel that should stay lowers the count by
// one.
int VoxelsFromTexture::GetVoxelsCorrect() const {
    int correct = 0;
    for (size_t p = 0; p < targetVoxelsState.size() && p < currentVoxelState.size(); ++p) {
        // A voxel whose object is gone has been removed: it counts as dug.
        const SimpleTerrainVoxel* voxel = currentVoxelState[p].Get();
        const bool dug = !voxel || voxel->gameObject()->IsDestroyed() || voxel->isDug;
        if (targetVoxelsState[p] == dug) ++correct;
    }
    return correct;
}

void VoxelsFromTexture::CalculateGrade() {
    // The same ratio as startingState, so the two compare directly. In a field of 100 with 30 to
    // dig, the start is 0.7, and 15 right digs with no wrong ones give 0.85.
    const float current = float(GetVoxelsCorrect()) / float(targetVoxelsState.size());
    grade = ScaledGrade::Apply(startingState, current);
}
