#pragma once
// A dig task built from a black-and-white map: one voxel per pixel, black pixels are to be
// dug away and the others kept. Graded by the share of voxels in their wanted state, scaled
// against the share right after building.

#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Texture.h"
#include "game/TaskBase.h"
#include "terrain/SimpleTerrainVoxel.h"

class VoxelsFromTexture final : public TaskBase {
    TESSVALE_COMPONENT(VoxelsFromTexture)

public:
    engine::AssetRef<engine::Prefab> voxelPrefab_Base;    // a voxel to keep; also the field's container
    engine::AssetRef<engine::Prefab> voxelPrefab_Target;  // a voxel to dig away
    engine::AssetRef<engine::Texture> terrainMap;         // one voxel per pixel
    std::vector<bool> targetVoxelsState;                  // true = to be dug (black pixel)
    std::vector<engine::Ref<SimpleTerrainVoxel>> currentVoxelState;
    engine::Ref<engine::GameObject> startPoint;  // the field's container
    engine::Vector3 startPointPosition;
    engine::Quaternion startPointRotation = engine::Quaternion::Identity();
    engine::Vector3 terrainScale{1.0f, 1.0f, 1.0f};
    float startingState = 0.0f;  // share of correct voxels right after building

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    void CalculateGrade() override;
    const char* summaryKey() const override { return "TaskDigPattern"; }
    // Rebuilds the field and records its starting share of correct voxels.
    void CreateTerrain();
    void Generate();
    // Voxels in their wanted state: black ones dug, the others still there.
    int GetVoxelsCorrect() const;
    // Whether a map pixel asks for digging: opaque black exactly.
    static bool IsDigPixel(const engine::Color32& pixel);

private:
    void DestroyField();
};
