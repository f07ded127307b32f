#pragma once
// Builds a level's block of dirt voxels from its terrain file: the play terrain the dozer
// works on, a hidden target terrain of the shape the level asks for (F1 swaps the two views),
// the bedrock under the block, the loose dirt piles and the level's scenery. Saves both grids
// back to a terrain file for level makers.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/physics/BodyReach.h"
#include "engine/render/Texture.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainVoxel.h"

class VoxelBlueprint;
class VoxelField;
class VoxelWaker;

class CubeTerrainGenerator final : public engine::Behaviour {
    TESSVALE_COMPONENT(CubeTerrainGenerator)

public:
    static engine::Ref<CubeTerrainGenerator> instance;
    // Builds larger than this are refused.
    static constexpr int64_t kMaxVoxels = 1 << 20;
    // A play grid of 1 m voxels larger than this keeps them as plain data, with objects only
    // near bodies (VoxelWaker); smaller ones (and other cell sizes) are all objects.
    static constexpr int64_t kMaxObjectVoxels = 4096;

    engine::AssetRef<engine::Prefab> terrainObjectPrefab;
    engine::AssetRef<engine::Prefab> bedrockObjectPrefab;
    engine::AssetRef<engine::Prefab> looseDirtOjbectPrefab;
    engine::Ref<engine::Transform> terrainOriginPoint;
    engine::Ref<engine::Transform> editorTerrainOriginPoint;
    engine::Ref<engine::GameObject> environmentObject;
    int mapWidth = 0, mapLength = 0, mapDepth = 0;
    float widthResolution = 0.0f, lengthResolution = 0.0f, depthResolution = 0.0f;
    float widthScale = 0.0f, lengthScale = 0.0f, depthScale = 0.0f;
    // Play voxels by index, then the bedrock; only the bedrock when the play voxels are plain
    // data (see playField()). The accessors below serve both.
    std::vector<engine::Ref<TerrainVoxel>> cubes;
    std::vector<engine::AssetRef<engine::Texture>> layerTextures;
    std::vector<engine::AssetRef<engine::Texture>> editorLayerTextures;
    std::string filename;                // written by a save
    std::string currentTerrainFilename;  // read at start-up; empty = none
    bool terrainLoaded = false;
    TerrainData terrainData;
    bool editingMode = false;
    engine::Ref<engine::GameObject> editingBorderObject;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    CubeTerrainGenerator();
    ~CubeTerrainGenerator() override;

    // The play voxels, kept as objects or as plain data.
    int playVoxelCount() const;
    // Whether play voxel `index` is dug (a voxel object destroyed by others counts as dug).
    bool IsPlayVoxelDug(int index) const;
    // The play voxel's object; null while it is plain data.
    TerrainVoxel* PlayVoxel(int index) const;
    // Makes the play voxel's object if it is plain data (it sleeps again once no body is near).
    TerrainVoxel* WakePlayVoxel(int index);
    // The plain-data play grid, or null when the play voxels are all objects.
    const VoxelWaker* playField() const { return waker_.get(); }

    // Reads streaming assets/<name>.xml into terrainData and builds it. On a bad file logs the
    // reader's error and changes nothing.
    bool LoadTerrainFile(const std::string& name);
    void GenerateGrid();
    // The target voxels by index. The hidden target grid is made only when it is first
    // needed (shown with F1, or asked for here); until then the file's flags stand for it.
    const std::vector<engine::Ref<TerrainVoxel>>& TargetCubes();
    // Captures the grids and piles into terrainData and writes streaming assets/<filename>.xml.
    // False (and logged) when the file could not be written.
    bool SaveCurrentTerrainAsset();
    engine::Routine loadEnvironment(std::string environmentName);

    static std::filesystem::path TerrainFilePath(const std::string& name);

private:
    void DestroyGrid();
    void BuildTargetGrid();
    // Fills the plain-data play grid from the file's flags and draws it.
    void BuildPlayField(std::unique_ptr<VoxelBlueprint> blueprint, engine::Transform* origin,
                        std::vector<std::shared_ptr<engine::Material>> looks);
    std::vector<bool> CapturePlayFlags() const;
    bool registered_ = false;
    bool targetWanted_ = false;  // the loaded terrain has a target grid, made or not yet
    std::vector<engine::Ref<TerrainVoxel>> targetCubes_;
    // The plain-data play grid: its state, the template its objects are made from, the waker.
    std::unique_ptr<VoxelField> field_;
    std::unique_ptr<VoxelBlueprint> blueprint_;
    std::unique_ptr<VoxelWaker> waker_;
    std::vector<engine::BodyReach> reach_;  // kept for its memory
    int objectPlayVoxels_ = 0;              // play voxels laid as objects (the first entries of `cubes`)
};
