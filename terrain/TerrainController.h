#pragma once
// The tile terrain: a block of dig-and-fill voxels built from a level terrain file. Only the
// outside of the block is drawn, digging a voxel shows its neighbours, loose dirt landing on
// the block fills the dug voxel above the one it hits, a target view shows which voxels the
// level wants removed, a depth guide numbers each column's top voxel with how many voxels the
// column still has to lose, and every frame the block is compared with the file's target state.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Collision.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainVoxel.h"

class TerrainController final : public engine::Behaviour {
    TESSVALE_COMPONENT(TerrainController)

public:
    static engine::Ref<TerrainController> instance;
    // Builds larger than this are refused (one object per voxel is made in one frame).
    static constexpr int64_t kMaxVoxels = 1 << 20;

    TerrainData currentTerrain;
    std::string currentTerrainFilename;  // without extension; empty = nothing to load
    engine::Ref<engine::GameObject> environmentObject;
    engine::AssetRef<engine::Prefab> terrainObjectPrefab;
    engine::AssetRef<engine::Prefab> bedrockObjectPrefab;
    engine::AssetRef<engine::Prefab> looseDirtOjbectPrefab;
    engine::Ref<engine::Transform> terrainOriginPoint;
    std::vector<engine::AssetRef<engine::Texture>> layerTextures;       // per depth layer
    std::vector<engine::AssetRef<engine::Texture>> targetViewTextures;  // per layer; last = voxels to dig
    engine::AssetRef<engine::Texture> targetFillTexture;  // the target view's look of dug voxels wanted back
    // The depth guide's looks: entry n - 1 for a column with n voxels still to dig (the last for
    // more); none, no guide. The fill guide's likewise, for a column with nothing to dig and n
    // voxels to fill back.
    std::vector<engine::AssetRef<engine::Texture>> depthGuideTextures;
    std::vector<engine::AssetRef<engine::Texture>> fillGuideTextures;
    std::string standardViewShader = "Lit";
    std::string transparentShader = "Transparent";
    std::vector<engine::Ref<TerrainVoxel>> loadedCubes;  // by voxel index, then the bedrock
    bool terrainLoaded = false;
    bool targetViewEnabled = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void GenerateTerrain();
    // Shows the outer faces of the block (top, four sides) and hides the inside and the bottom.
    void UpdateVisibleArea();
    // Shows the neighbours of a voxel that has just been dug (below, ±width, ±length).
    void UpdateVisibleArea(TerrainVoxel& voxel);
    void DigVoxel(TerrainVoxel& voxel);
    // Fills the dug voxel directly above `hitVox`; true if one was filled.
    bool FillTile(TerrainVoxel& hitVox);
    // Mirrors the voxels into currentTerrain.cubes; true when they all match the target state.
    bool CheckCompletion();
    // Voxels (the bedrock aside) whose presence matched the target state at the last
    // CheckCompletion, and how many voxels the block has.
    int MatchingVoxels() const { return matchingVoxels_; }
    int VoxelCount() const { return int(loadedCubes.size()) - (hasBedrock_ ? 1 : 0); }
    void ToggleTargetView();
    // Puts the guide's numbers on the columns still to dig or fill (outside the target view).
    void ShowDepthGuide();
    // The voxels the guide marks now, by index.
    const std::vector<int>& depthGuideMarks() const { return guideMarks_; }
    // Loose dirt landing on a tile voxel: consumes the pile when it fills the voxel above.
    void OnLooseDirtHit(TerrainVoxel& voxel, engine::GameObject* other);

    // Whether list position p is on the block's outside: the visibility rule of UpdateVisibleArea.
    static bool IsOuterPosition(int p, int W, int L, int D);
    // The list positions UpdateVisibleArea(voxel) shows, in order, before the range check.
    static std::vector<int> NeighbourPositions(int x, int y, int z, int W, int D);

private:
    engine::Routine LoadEnvironment(std::string environmentName);
    void DestroyTerrain();
    bool registered_ = false;
    int matchingVoxels_ = 0;
    int dugVoxels_ = -1;           // at the last guide update
    std::vector<int> guideMarks_;  // voxels showing a guide number
    bool hasBedrock_ = false;
};

// Sits on each tile voxel and passes collisions on to the registered controller.
class TileVoxelContact final : public engine::Component {
    TESSVALE_COMPONENT(TileVoxelContact)

public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};
