/*
 * Builds a voxel terrain from TerrainData, lets it be edited and writes it back. GenerateGrid
 * turns the data into a play grid: objects in cubes or, for big grids of unit cells, flags in
 * field_ that waker_ turns into objects where needed. The play-voxel queries at the end hide which
 * of the two is in use. A target grid is built on first request and shown in editing mode instead
 * of the play grid. Saved flags are matched to voxels by list position alone, so the voxel order,
 * with the bedrock last, must hold from load to save.
 */
#include "terrain/CubeTerrainGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/VoxelCells.h"
#include "terrain/TerrainFile.h"
#include "terrain/VoxelBlueprint.h"
#include "terrain/VoxelField.h"
#include "terrain/VoxelGridBuilder.h"
#include "terrain/VoxelWaker.h"

using namespace engine;

Ref<CubeTerrainGenerator> CubeTerrainGenerator::instance;

namespace {

// Present/dug flags by list position; entries past the end of `flags` count as present.
void ApplyFlags(const std::vector<Ref<TerrainVoxel>>& voxels, const std::vector<bool>& flags, size_t expected,
                const char* arrayName) {
    if (flags.size() < expected)
        Log::Warn(
            "CubeTerrainGenerator: terrain '{}' has {} entries, the grid needs {}; the missing voxels are "
            "present",
            arrayName, flags.size(), expected);
    // A true flag means present, a false one dug. With flags {true, false} and three voxels, the
    // second is dug and the third stays whole. An empty reference is skipped but still uses up its
    // flag, so later voxels keep theirs.
    for (size_t n = 0; n < voxels.size(); ++n) {
        TerrainVoxel* voxel = voxels[n].Get();
        if (!voxel) continue;
        voxel->SetVisible(true);
        if (n < flags.size() && !flags[n]) voxel->Dig();
    }
}

}  // namespace

void CubeTerrainGenerator::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("terrainObjectPrefab", terrainObjectPrefab);
    v("bedrockObjectPrefab", bedrockObjectPrefab);
    v("looseDirtOjbectPrefab", looseDirtOjbectPrefab);
    v("terrainOriginPoint", terrainOriginPoint);
    v("editorTerrainOriginPoint", editorTerrainOriginPoint);
    v("mapWidth", mapWidth);
    v("mapLength", mapLength);
    v("mapDepth", mapDepth);
    v("widthResolution", widthResolution);
    v("lengthResolution", lengthResolution);
    v("depthResolution", depthResolution);
    v("widthScale", widthScale);
    v("lengthScale", lengthScale);
    v("depthScale", depthScale);
    v("layerTextures", layerTextures);
    v("editorLayerTextures", editorLayerTextures);
    v("filename", filename);
    v("currentTerrainFilename", currentTerrainFilename);
    v("editingMode", editingMode);
    v("editingBorderObject", editingBorderObject);
}

// Only an instance that wins the claim sets registered_. Start, Update and OnDestroy test it, so a
// second generator loads nothing at start and does not clear the reference held by the first.
void CubeTerrainGenerator::Awake() {
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;
}

void CubeTerrainGenerator::OnDestroy() {
    if (registered_ && instance.Get() == this) instance = nullptr;
}

CubeTerrainGenerator::CubeTerrainGenerator() = default;
CubeTerrainGenerator::~CubeTerrainGenerator() = default;

std::filesystem::path CubeTerrainGenerator::TerrainFilePath(const std::string& name) {
    return std::filesystem::path(Application::streamingAssetsPath()) / (name + ".xml");
}

void CubeTerrainGenerator::Start() {
    if (!registered_) return;
    terrainLoaded = false;
    // With no file named, the component's own dimensions go into terrainData and no grid is built
    // yet. terrainLoaded stays false until GenerateGrid is run on that data.
    if (currentTerrainFilename.empty()) {
        terrainData = TerrainData{};
        terrainData.mapWidth = mapWidth;
        terrainData.mapLength = mapLength;
        terrainData.mapDepth = mapDepth;
        terrainData.widthResolution = widthResolution;
        terrainData.lengthResolution = lengthResolution;
        terrainData.depthResolution = depthResolution;
        terrainData.widthScale = widthScale;
        terrainData.lengthScale = lengthScale;
        terrainData.depthScale = depthScale;
        terrainData.originPoint = terrainOriginPoint ? terrainOriginPoint->position() : Vector3::Zero();
        terrainData.levelEnvironmentPrefab = "Level_Park_Prototype";
        return;
    }
    LoadTerrainFile(currentTerrainFilename);
}

bool CubeTerrainGenerator::LoadTerrainFile(const std::string& name) {
    std::string error;
    auto data = TerrainFile::Read(TerrainFilePath(name), error);
    // A failed read returns before terrainData is touched, so the standing grid and its data still
    // match.
    if (!data) {
        Log::Error("CubeTerrainGenerator: {}", error);
        return false;
    }
    terrainData = std::move(*data);
    GenerateGrid();
    return terrainLoaded;
}

void CubeTerrainGenerator::DestroyGrid() {
    // Awake voxels are found through the waker, so their objects are destroyed before it goes. The
    // waker in turn holds raw pointers to the field and the blueprint, which is why it is released
    // first of the three.
    if (waker_) {
        for (int n = 0; n < field_->size(); ++n)
            if (TerrainVoxel* voxel = waker_->Awake(n)) engine::Destroy(voxel->gameObject());
        if (terrainOriginPoint)
            if (auto* cells = terrainOriginPoint->gameObject()->GetComponent<VoxelCells>()) cells->SetBox({}, {});
    }
    waker_.reset();
    blueprint_.reset();
    field_.reset();
    objectPlayVoxels_ = 0;
    for (auto* list : {&cubes, &targetCubes_}) {
        for (const Ref<TerrainVoxel>& voxel : *list)
            if (voxel) engine::Destroy(voxel->gameObject());
        list->clear();
    }
    targetWanted_ = false;
    terrainLoaded = false;
}

const std::vector<Ref<TerrainVoxel>>& CubeTerrainGenerator::TargetCubes() {
    if (targetWanted_ && targetCubes_.empty()) BuildTargetGrid();
    return targetCubes_;
}

void CubeTerrainGenerator::BuildTargetGrid() {
    Transform* editorOrigin = editorTerrainOriginPoint.Get();
    std::shared_ptr<Prefab> voxelTemplate = terrainObjectPrefab.shared();
    if (!editorOrigin || !voxelTemplate) return;
    GameObject* targetRoot = editorOrigin->gameObject();
    const bool wasActive = targetRoot->activeSelf();
    targetRoot->SetActive(false);  // filled while inactive, as the play grid is
    VoxelBlueprint blueprint;
    if (blueprint.Prepare(*voxelTemplate)) {
        const int D = terrainData.VoxelsDeep();
        const auto looks = VoxelGridBuilder::LayerLooks(VoxelGridBuilder::BaseMaterial(blueprint), editorLayerTextures,
                                                        D, "CubeTerrainGenerator", "editorLayerTextures", false);
        bool missingVoxel = false;
        targetCubes_ = VoxelGridBuilder::LayVoxels(terrainData, blueprint, editorOrigin, looks, nullptr, missingVoxel);
        if (!terrainData.targetState) terrainData.targetState.emplace(targetCubes_.size(), true);
        ApplyFlags(targetCubes_, *terrainData.targetState, size_t(terrainData.VoxelCount()), "targetState");
    }
    targetRoot->SetActive(wasActive);
}

// The refusals come before DestroyGrid, so a missing origin, an oversized grid or a missing
// template leaves the existing voxels standing.
void CubeTerrainGenerator::GenerateGrid() {
    Transform* origin = terrainOriginPoint.Get();
    Transform* editorOrigin = editorTerrainOriginPoint.Get();
    if (!origin || !editorOrigin) {
        Log::Error("CubeTerrainGenerator: no {} set; no terrain built",
                   origin ? "editorTerrainOriginPoint" : "terrainOriginPoint");
        return;
    }
    const TerrainData& data = terrainData;
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    if (data.VoxelCount() > kMaxVoxels) {
        Log::Error("CubeTerrainGenerator: a grid of {} x {} x {} voxels is more than the {} allowed; no terrain built",
                   W, L, D, kMaxVoxels);
        return;
    }
    std::shared_ptr<Prefab> voxelTemplate = terrainObjectPrefab.shared();
    if (!voxelTemplate && data.VoxelCount() > 0) {
        Log::Error("CubeTerrainGenerator: no terrainObjectPrefab set; no terrain built");
        return;
    }
    DestroyGrid();

    if (data.levelEnvironmentPrefab && !data.levelEnvironmentPrefab->empty())
        StartCoroutine(loadEnvironment(*data.levelEnvironmentPrefab));
    else
        Log::Warn("CubeTerrainGenerator: the terrain names no environment; none placed");

    origin->SetPosition(data.originPoint);
    editorOrigin->SetPosition(data.originPoint);

    // Both grids are filled while their origins are inactive: voxels wake once, with their
    // dug state already set, and the target grid (hidden when done) never wakes at all.
    GameObject* playRoot = origin->gameObject();
    GameObject* targetRoot = editorOrigin->gameObject();
    const bool playWasActive = playRoot->activeSelf();
    playRoot->SetActive(false);
    targetRoot->SetActive(false);

    const size_t count = size_t(data.VoxelCount());
    // Large grids of 1 m voxels are plain data, with objects only near bodies.
    auto unit = [](float size) { return std::abs(size - 1.0f) < 1e-4f; };
    // The count must be above the object limit and all three cell sizes within 0.0001 of 1. Cells
    // 1.5 wide give a grid of objects at any count.
    const bool plain = int64_t(count) > kMaxObjectVoxels && unit(data.CellWidth()) && unit(data.CellLength()) &&
                       unit(data.CellDepth());
    auto blueprint = std::make_unique<VoxelBlueprint>();
    if (count > 0 && blueprint->Prepare(*voxelTemplate, plain ? transform() : nullptr)) {
        const auto base = VoxelGridBuilder::BaseMaterial(*blueprint);
        auto playLooks =
            VoxelGridBuilder::LayerLooks(base, layerTextures, D, "CubeTerrainGenerator", "layerTextures", false);
        // A template without a TerrainVoxel has no flags for a field to start from, so even a
        // large grid then goes through LayVoxels.
        if (plain && blueprint->prototype()->GetComponent<TerrainVoxel>()) {
            BuildPlayField(std::move(blueprint), origin, std::move(playLooks));
        } else {
            bool missingVoxel = false;
            cubes = VoxelGridBuilder::LayVoxels(data, *blueprint, origin, playLooks, nullptr, missingVoxel);
            // Taken before the bedrock is appended below, so playVoxelCount leaves the bedrock
            // out.
            objectPlayVoxels_ = int(cubes.size());
            if (missingVoxel) Log::Error("CubeTerrainGenerator: the voxel template carries no TerrainVoxel");
        }
        targetWanted_ = true;  // made when first needed
    }
    blueprint.reset();

    if (std::shared_ptr<Prefab> bedrockTemplate = bedrockObjectPrefab.shared()) {
        if (GameObject* bedrock = VoxelGridBuilder::PlaceBedrock(data, *bedrockTemplate, origin)) {
            if (TerrainVoxel* voxel = bedrock->GetComponent<TerrainVoxel>())
                cubes.emplace_back(voxel);
            else
                Log::Warn("CubeTerrainGenerator: the bedrock template carries no TerrainVoxel; it is not saved");
        }
    } else {
        Log::Warn("CubeTerrainGenerator: no bedrockObjectPrefab set; no bedrock placed");
    }

    // Every play voxel and the bedrock present (the bedrock alone is in `cubes` for a plain grid).
    if (!terrainData.cubes) terrainData.cubes.emplace((field_ ? count : 0) + cubes.size(), true);
    if (!terrainData.targetState) terrainData.targetState.emplace(targetWanted_ ? count : 0, true);
    // The bedrock's flag is the last entry, where a save puts it; a record without one keeps it.
    if (field_) {
        // BuildPlayField has already applied the voxel flags, so only the bedrock is left. With
        // 1000 voxels, entries 0 to 999 belong to them and entry 1000 to the bedrock. The expected
        // size of 0 keeps a record without that entry from causing a warning.
        std::vector<bool> bedrockFlag;
        if (terrainData.cubes->size() > count) bedrockFlag.push_back((*terrainData.cubes)[count]);
        ApplyFlags(cubes, bedrockFlag, 0, "cubes");
    } else {
        ApplyFlags(cubes, *terrainData.cubes, count, "cubes");
    }

    if (!terrainData.looseDirtObjectPositions) terrainData.looseDirtObjectPositions.emplace();
    VoxelGridBuilder::PlacePiles(terrainData.looseDirtObjectPositions, looseDirtOjbectPrefab, "CubeTerrainGenerator");

    // Restored only after the flags are applied. The target root stays off whatever its state was
    // before; Update shows it in editing mode.
    playRoot->SetActive(playWasActive);
    terrainLoaded = true;
    targetRoot->SetActive(false);
}

// The name is taken by value because the coroutine outlives the call that starts it; a reference
// to the caller's string could dangle after the first wait.
Routine CubeTerrainGenerator::loadEnvironment(std::string environmentName) {
    auto request = Engine::Current().resources().LoadAsync<Prefab>(environmentName);
    while (!request->isDone()) co_await NextFrame();
    std::shared_ptr<Prefab> environment = request->asset();
    if (!environment) co_return;  // the resource layer has logged why; the level has no scenery
    // The scenery belongs to the level that holds this terrain: placed where the template puts
    // it relative to the level's root, it arrives and leaves with the level and goes with it.
    environmentObject = Instantiate(*environment, transform()->root());
}

bool CubeTerrainGenerator::SaveCurrentTerrainAsset() {
    if (terrainOriginPoint) terrainData.originPoint = terrainOriginPoint->position();
    auto capture = [](const std::vector<Ref<TerrainVoxel>>& voxels, std::vector<bool> flags = {}) {
        flags.reserve(flags.size() + voxels.size());
        for (const Ref<TerrainVoxel>& ref : voxels) {
            const TerrainVoxel* voxel = ref.Get();
            // A voxel whose object is gone is saved as dug. It still gets an entry, because
            // leaving one out would shift the flags of the voxels after it.
            flags.push_back(voxel && !voxel->gameObject()->IsDestroyed() && !voxel->isDug);
        }
        return flags;
    };
    // For a field grid the captured flags come first and the bedrock from cubes follows, so 1000
    // voxels give 1001 entries. For an object grid the first part is empty and cubes supplies the
    // whole list. GenerateGrid reads back the same order.
    terrainData.cubes = capture(cubes, CapturePlayFlags());
    // A target grid not made yet is as its flags say.
    if (!targetWanted_ || !targetCubes_.empty()) terrainData.targetState = capture(targetCubes_);
    std::vector<Vector3> piles;
    for (GameObject* pile : GameObject::FindGameObjectsWithTag("looseDirt"))
        piles.push_back(pile->transform()->position());
    terrainData.looseDirtObjectPositions = std::move(piles);

    std::string error;
    if (!TerrainFile::Write(TerrainFilePath(filename), terrainData, error)) {
        Log::Error("CubeTerrainGenerator: {}", error);
        return false;
    }
    return true;
}

void CubeTerrainGenerator::Update() {
    if (!registered_) return;
    if (Input::GetKeyUp(KeyCode::F1)) {
        editingMode = !editingMode;
        if (editingBorderObject) editingBorderObject->SetActive(editingMode);
    }
    if (!targetWanted_) return;
    // A target grid not made yet is built here, before the switch below, so that it is already
    // filled when its root is activated.
    if (editingMode) TargetCubes();
    if (terrainOriginPoint) terrainOriginPoint->gameObject()->SetActive(!editingMode);
    if (editorTerrainOriginPoint) editorTerrainOriginPoint->gameObject()->SetActive(editingMode);
}

void CubeTerrainGenerator::BuildPlayField(std::unique_ptr<VoxelBlueprint> blueprint, Transform* origin,
                                          std::vector<std::shared_ptr<Material>> looks) {
    const TerrainData& data = terrainData;
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    auto* prototype = blueprint->prototype()->GetComponent<TerrainVoxel>();
    prototype->fieldBacked = true;  // the hidden template instance is no voxel of the grid
    // As a voxel made from the template, then shown (ApplyFlags), then dug where the file says.
    uint8_t flags = VoxelField::FlagsOf(*prototype);
    // A dug template gives hidden voxels and any other gives visible ones, whatever visibility the
    // template instance itself had.
    flags = flags & VoxelField::kDug ? uint8_t(flags & ~VoxelField::kVisible) : uint8_t(flags | VoxelField::kVisible);
    field_ = std::make_unique<VoxelField>();
    field_->Reset(W, D, L, flags);
    const size_t count = size_t(field_->size());
    // No record means nothing is dug by the file. A record longer than the grid is normal, since
    // the bedrock's entry follows the voxels; GenerateGrid deals with that one. A shorter record
    // leaves the remaining voxels at their starting flags.
    if (data.cubes) {
        if (data.cubes->size() < count)
            Log::Warn(
                "CubeTerrainGenerator: terrain 'cubes' has {} entries, the grid needs {}; the missing voxels are "
                "present",
                data.cubes->size(), count);
        for (size_t n = 0; n < count && n < data.cubes->size(); ++n)
            if (!(*data.cubes)[n]) field_->SetFlags(int(n), VoxelField::Dug(flags));
    }
    GameObject* holder = origin->gameObject();
    auto* cells = holder->GetComponent<VoxelCells>();
    if (!cells) cells = holder->AddComponent<VoxelCells>();
    // The layers go down from 0: with four of them the box starts at -3 and is 4 high, covering -3
    // to 0. Length lies on the first axis and width on the third, unlike the W, D, L order given
    // to Reset.
    cells->SetBox({0, 1 - D, 0}, {L, D, W});
    looks.resize(size_t(D));
    // Both field_ and blueprint_ must be set before the waker is made, as it is given their raw
    // pointers.
    blueprint_ = std::move(blueprint);
    waker_ = std::make_unique<VoxelWaker>(VoxelWaker::Grid{field_.get(), blueprint_.get(), origin, cells, looks});
    waker_->ShowDormant();
}

// Empty for an object grid, where cubes holds the voxels themselves. The extra reserved place is
// for the bedrock flag that SaveCurrentTerrainAsset adds.
std::vector<bool> CubeTerrainGenerator::CapturePlayFlags() const {
    std::vector<bool> flags;
    if (!waker_) return flags;
    flags.reserve(size_t(field_->size()) + 1);
    for (int n = 0; n < field_->size(); ++n) flags.push_back(!(waker_->FlagsOf(n) & VoxelField::kDug));
    return flags;
}

void CubeTerrainGenerator::FixedUpdate() {
    if (!waker_) return;
    GatherBodyReach(reach_);
    waker_->Step(reach_, Time::fixedDeltaTime());
}

int CubeTerrainGenerator::playVoxelCount() const { return field_ ? field_->size() : objectPlayVoxels_; }

// The index must lie from 0 to playVoxelCount() - 1. It is not checked here, and in an object grid
// the entry after the last voxel can be the bedrock. A voxel whose object is gone counts as dug,
// as it does when saving.
bool CubeTerrainGenerator::IsPlayVoxelDug(int index) const {
    if (waker_) return waker_->FlagsOf(index) & VoxelField::kDug;
    const TerrainVoxel* voxel = cubes[size_t(index)].Get();
    return !voxel || voxel->gameObject()->IsDestroyed() || voxel->isDug;
}

// For a field grid the result can be null when the voxel has no object at the moment, so callers
// must test it, as DestroyGrid does with the same waker call.
TerrainVoxel* CubeTerrainGenerator::PlayVoxel(int index) const {
    return waker_ ? waker_->Awake(index) : cubes[size_t(index)].Get();
}

TerrainVoxel* CubeTerrainGenerator::WakePlayVoxel(int index) {
    return waker_ ? waker_->Wake(index) : cubes[size_t(index)].Get();
}
