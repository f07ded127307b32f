#pragma once
// Digs craters into the heightmap terrain on the same object: lowers the heights in a
// square around a point and paints the crater's disc with one texture layer. The mesh
// rebuild is left to the terrain (once, when next drawn); a TerrainCollider on the object
// is brought up to date once, before the next physics step.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/render/Terrain.h"

class TerrainDeformer final : public engine::Behaviour {
    TESSVALE_COMPONENT(TerrainDeformer)

public:
    static constexpr float DEPTH_METER_CONVERT = 0.05f;
    static constexpr float TEXTURE_SIZE_MULTIPLIER = 1.25f;
#ifdef NDEBUG
    static constexpr bool kDevelopmentBuild = false;
#else
    static constexpr bool kDevelopmentBuild = true;
#endif

    int terrainDeformationTextureNum = 1;
    engine::Ref<engine::Terrain> terr;
    int hmWidth = 0, hmHeight = 0;
    int alphaMapWidth = 0, alphaMapHeight = 0;
    int numOfAlphaLayers = 0;
    std::vector<std::vector<float>> heightMapBackup;              // [z][x]
    std::vector<std::vector<std::vector<float>>> alphaMapBackup;  // [z][x][layer]

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void DestroyTerrain(const engine::Vector3& pos, float craterSizeInMeters, float depthToDestroy, float textureSize);
    void DeformTerrain(const engine::Vector3& pos, float craterSizeInMeters, float deformAmount);
    void TextureDeformation(const engine::Vector3& pos, float craterSizeInMeters);

    static engine::Vector3 GetNormalizedPositionRelativeToTerrain(const engine::Vector3& pos,
                                                                  const engine::Terrain& terrain);
    static engine::Vector3 GetRelativeTerrainPositionFromPos(const engine::Vector3& pos, const engine::Terrain& terrain,
                                                             int mapWidth, int mapHeight);

private:
    // Takes the terrain and its sizes (at start, or on a call that comes before it).
    bool EnsureTerrain();
    void RestoreBackups();
    bool colliderStale_ = false;
    bool loggedMissing_ = false;
};
