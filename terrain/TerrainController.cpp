/*
 * Builds the level's voxel block from a terrain file and keeps its record and look current as it
 * is dug and filled. Start reads the file into currentTerrain, and GenerateTerrain turns that into
 * loadedCubes, whose order (width, then depth, then length) the index arithmetic here relies on.
 * Update writes the voxels' state back through CheckCompletion and redraws the depth guide when
 * the number of dug voxels changes. Guide and target view both work by swapping voxel textures, so
 * the guide stays off while the target view is on. Loose dirt comes in through TileVoxelContact
 * and ends in FillTile.
 */
#include "terrain/TerrainController.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/Platform.h"
#include "game/PushableDirt.h"
#include "terrain/DepthGuide.h"
#include "terrain/TerrainFile.h"
#include "terrain/VoxelBlueprint.h"
#include "terrain/VoxelGridBuilder.h"

using namespace engine;

Ref<TerrainController> TerrainController::instance;

namespace {

// Integer division and remainder where a zero divisor yields 0.
int Div(int a, int b) { return b == 0 ? 0 : a / b; }
int Mod(int a, int b) { return b == 0 ? 0 : a % b; }

// Gives null for an index without a texture, and the callers then leave the voxel's texture as it
// is.
std::shared_ptr<Texture> TextureAt(const std::vector<AssetRef<Texture>>& textures, int index) {
    if (index < 0 || index >= int(textures.size())) return nullptr;
    return textures[size_t(index)].shared();
}

// A flag by voxel index; positions past the end of the array count as `fallback`.
bool FlagAt(const std::optional<std::vector<bool>>& flags, int index, bool fallback) {
    if (!flags || index < 0 || index >= int(flags->size())) return fallback;
    return (*flags)[size_t(index)];
}

bool ShaderNamed(const std::string& name, ShaderKind& kind, const char* field) {
    if (ParseShaderName(name, kind)) return true;
    Log::Error("TerrainController: {} '{}' names no shader; the voxels keep theirs", field, name);
    return false;
}

}  // namespace

void TerrainController::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("currentTerrainFilename", currentTerrainFilename);
    v("environmentObject", environmentObject);
    v("terrainObjectPrefab", terrainObjectPrefab);
    v("bedrockObjectPrefab", bedrockObjectPrefab);
    v("looseDirtOjbectPrefab", looseDirtOjbectPrefab);
    v("terrainOriginPoint", terrainOriginPoint);
    v("layerTextures", layerTextures);
    v("targetViewTextures", targetViewTextures);
    v("targetFillTexture", targetFillTexture);
    v("depthGuideTextures", depthGuideTextures);
    v("fillGuideTextures", fillGuideTextures);
    v("standardViewShader", standardViewShader);
    v("transparentShader", transparentShader);
}

void TerrainController::Awake() {
    // Without the claim registered_ stays false, which also keeps Start from loading a terrain and
    // OnDestroy from clearing the instance.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;
}

void TerrainController::OnDestroy() {
    if (registered_ && instance.Get() == this) instance = nullptr;
}

void TerrainController::Start() {
    if (!registered_) return;
    terrainLoaded = false;
    if (currentTerrainFilename.empty()) {
        Log::Warn("No asset loaded");
        return;
    }
    const std::filesystem::path path =
        std::filesystem::path(Application::streamingAssetsPath()) / (currentTerrainFilename + ".xml");
    std::error_code ec;
    Log::Debug("TerrainController: terrain file {} exists: {}", path.string(),
               std::filesystem::exists(path, ec) ? "True" : "False");
    std::string error;
    auto data = TerrainFile::Read(path, error);
    if (!data) {
        Log::Error("TerrainController: {}", error);
        return;
    }
    // Replaced only after a successful read, so a file that fails leaves the old data in place.
    currentTerrain = std::move(*data);
    GenerateTerrain();
}

void TerrainController::Update() {
    if (!terrainLoaded) return;
    // Called for its side effects: it refreshes currentTerrain.cubes and matchingVoxels_. The
    // result is not used here.
    CheckCompletion();
    // The guide follows the digging and filling, whoever did it.
    int dug = 0;
    for (const Ref<TerrainVoxel>& voxel : loadedCubes) dug += voxel && voxel->isDug;
    if (dug != dugVoxels_) ShowDepthGuide();
}

void TerrainController::ShowDepthGuide() {
    int dug = 0;
    for (const Ref<TerrainVoxel>& voxel : loadedCubes) dug += voxel && voxel->isDug;
    // Stored before the early return below; otherwise Update would see a difference and call this
    // every frame while there are no guide textures or the target view is on.
    dugVoxels_ = dug;
    if ((depthGuideTextures.empty() && fillGuideTextures.empty()) || targetViewEnabled) return;
    // Old marks go back to their layer texture first, so a column that no longer needs work loses
    // its mark.
    for (int p : guideMarks_)
        if (p < VoxelCount())
            if (TerrainVoxel* voxel = loadedCubes[size_t(p)].Get())
                if (auto texture = TextureAt(layerTextures, voxel->y)) voxel->SetTexture(texture);
    guideMarks_.clear();
    const int W = currentTerrain.VoxelsWide(), L = currentTerrain.VoxelsLong(), D = currentTerrain.VoxelsDeep();
    const int voxels = VoxelCount();
    const auto columns = RemainingDepth(
        W, L, D,
        [&](int p) {
            const TerrainVoxel* voxel = p < voxels ? loadedCubes[size_t(p)].Get() : nullptr;
            // A voxel that is missing counts as dug.
            return voxel && !voxel->isDug;
        },
        [&](int p) { return FlagAt(currentTerrain.targetState, p, true); });
    for (size_t c = 0; c < columns.size(); ++c) {
        const ColumnDepth& column = columns[c];
        // Digging first: a column with both shows what to dig.
        const bool dig = column.toDig > 0 && !depthGuideTextures.empty();
        // A column that still has something to dig gets no fill mark, even when there are no depth
        // textures to show the digging with.
        const bool fill = !dig && column.toDig == 0 && column.toFill > 0 && !fillGuideTextures.empty();
        if ((!dig && !fill) || column.top < 0) continue;
        // Columns run along the width first: with W = 10, column 23 is k = 3, i = 2.
        const int k = int(c) % W, i = int(c) / W;
        const int p = currentTerrain.IndexOf(k, column.top, i);
        TerrainVoxel* voxel = p < voxels ? loadedCubes[size_t(p)].Get() : nullptr;
        if (!voxel) continue;
        const auto& looks = dig ? depthGuideTextures : fillGuideTextures;
        // The last texture stands for its own depth and all greater ones: with three textures, a
        // depth of 2 uses index 1 and a depth of 5 uses index 2.
        const size_t look = size_t(std::min<int>(dig ? column.toDig : column.toFill, int(looks.size())) - 1);
        if (auto texture = looks[look].shared()) voxel->SetTexture(texture);
        guideMarks_.push_back(p);
    }
}

// The name is taken by value because the coroutine goes on in later frames, when a referenced
// string could be gone.
Routine TerrainController::LoadEnvironment(std::string environmentName) {
    auto request = Engine::Current().resources().LoadAsync<Prefab>(environmentName);
    while (!request->isDone()) co_await NextFrame();
    std::shared_ptr<Prefab> environment = request->asset();
    if (!environment) co_return;  // the resource layer has logged why; the level has no scenery
    // The scenery belongs to the level that holds this terrain: placed where the template puts
    // it relative to the level's root, it arrives and leaves with the level and goes with it.
    environmentObject = Instantiate(*environment, transform()->root());
}

void TerrainController::DestroyTerrain() {
    for (const Ref<TerrainVoxel>& voxel : loadedCubes)
        if (voxel) engine::Destroy(voxel->gameObject());
    loadedCubes.clear();
    // The flag tells that the last entry of loadedCubes is the bedrock, so it has to be cleared
    // together with the list.
    hasBedrock_ = false;
    terrainLoaded = false;
}

void TerrainController::GenerateTerrain() {
    const TerrainData& data = currentTerrain;
    // The checks that refuse to build all come before DestroyTerrain, so a refusal leaves the
    // terrain that already stands untouched.
    if (data.mapWidth <= 0) {
        Log::Warn("No asset loaded");
        return;
    }
    Transform* origin = terrainOriginPoint.Get();
    if (!origin) {
        Log::Error("TerrainController: no terrainOriginPoint set; no terrain built");
        return;
    }
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    if (data.VoxelCount() > kMaxVoxels) {
        Log::Error("TerrainController: a grid of {} x {} x {} voxels is more than the {} allowed; no terrain built", W,
                   L, D, kMaxVoxels);
        return;
    }
    std::shared_ptr<Prefab> voxelTemplate = terrainObjectPrefab.shared();
    if (!voxelTemplate && data.VoxelCount() > 0) {
        Log::Error("TerrainController: no terrainObjectPrefab set; no terrain built");
        return;
    }
    DestroyTerrain();
    origin->SetPosition(data.originPoint);
    if (data.levelEnvironmentPrefab && !data.levelEnvironmentPrefab->empty())
        StartCoroutine(LoadEnvironment(*data.levelEnvironmentPrefab));

    const size_t count = size_t(data.VoxelCount());
    if (data.cubes && data.cubes->size() < count)
        Log::Warn(
            "TerrainController: terrain 'cubes' has {} entries, the grid needs {}; the missing voxels are present",
            data.cubes->size(), count);
    if (!data.cubes) Log::Warn("TerrainController: the terrain has no 'cubes'; every voxel is present");

    VoxelBlueprint blueprint;
    // The template can be null only when count is 0, and the count test keeps it from being
    // dereferenced then.
    if (count > 0 && blueprint.Prepare(*voxelTemplate)) {
        const auto looks = VoxelGridBuilder::LayerLooks(VoxelGridBuilder::BaseMaterial(blueprint), layerTextures, D,
                                                        "TerrainController", "layerTextures", true);
        bool missingVoxel = false;
        // Each tile voxel passes loose dirt that hits it on to the controller.
        auto addContact = [](TerrainVoxel& voxel) {
            if (!voxel.GetComponent<TileVoxelContact>()) voxel.gameObject()->AddComponent<TileVoxelContact>();
        };
        loadedCubes = VoxelGridBuilder::LayVoxels(data, blueprint, origin, looks, addContact, missingVoxel);
        if (missingVoxel) Log::Error("TerrainController: the voxel template carries no TerrainVoxel");
    }

    if (std::shared_ptr<Prefab> bedrockTemplate = bedrockObjectPrefab.shared()) {
        if (GameObject* bedrock = VoxelGridBuilder::PlaceBedrock(data, *bedrockTemplate, origin)) {
            if (TerrainVoxel* voxel = bedrock->GetComponent<TerrainVoxel>()) {
                // Appended after the voxels, so that it shifts no voxel's index.
                loadedCubes.emplace_back(voxel);
                hasBedrock_ = true;
            } else {
                Log::Warn("TerrainController: the bedrock template carries no TerrainVoxel");
            }
        }
    } else {
        Log::Warn("TerrainController: no bedrockObjectPrefab set; no bedrock placed");
    }

    // Has to run before the digging below: it hides the inner voxels, and run afterwards it would
    // hide again the neighbours that digging uncovers.
    UpdateVisibleArea();
    for (const Ref<TerrainVoxel>& ref : loadedCubes) {
        TerrainVoxel* voxel = ref.Get();
        if (!voxel || FlagAt(currentTerrain.cubes, voxel->myIndex, true)) continue;
        voxel->Dig();
        UpdateVisibleArea(*voxel);
    }

    VoxelGridBuilder::PlacePiles(currentTerrain.looseDirtObjectPositions, looseDirtOjbectPrefab, "TerrainController");
    terrainLoaded = true;
    guideMarks_.clear();  // a new block: the old marks are gone with its voxels
    ShowDepthGuide();
}

// Undoes p = k + W * (j + D * i). With W = 4, L = 3, D = 2, position 13 gives i = 1, k = 1, j = 1
// and is not outer. Layer 0 is the top and counts as outer, but the bottom layer does not, so
// voxel 13 stays hidden although it lies in that layer.
bool TerrainController::IsOuterPosition(int p, int W, int L, int D) {
    const int i = Div(p, W * D), k = Mod(p, W), j = Mod(Div(p, W), D);
    return i == L - 1 || k == W - 1 || k == 0 || j == 0 || i == 0;
}

// Lists the voxel below, the two beside it along the width and the two along the length; the one
// above (n - c) is not among them. With W = 4 and D = 2, the voxel x = 1, y = 0, z = 1 has n = 9
// and neighbours 13, 10, 8, 17 and 1. Results can lie outside the grid, so callers must check the
// range.
std::vector<int> TerrainController::NeighbourPositions(int x, int y, int z, int W, int D) {
    const int c = W, d = W * D;
    const int n = x + c * y + d * z;
    // Plain index arithmetic: at a row's end ±1 reaches into the neighbouring row, whose end
    // voxels are on a side face and shown anyway.
    return {n + c, n + 1, n - 1, n + d, n - d};
}

void TerrainController::UpdateVisibleArea() {
    const int W = currentTerrain.VoxelsWide(), L = currentTerrain.VoxelsLong(), D = currentTerrain.VoxelsDeep();
    for (size_t p = 0; p < loadedCubes.size(); ++p) {
        TerrainVoxel* voxel = loadedCubes[p].Get();
        if (!voxel) continue;
        voxel->SetVisible(false);
        // Bedrock placed right after a full grid has index W * D * L, which gives k = 0, so this
        // test shows it too.
        if (IsOuterPosition(int(p), W, L, D)) voxel->SetVisible(true);
    }
}

// Shows the neighbours of a voxel that has just been dug. It hides nothing, so voxels once
// uncovered stay visible.
void TerrainController::UpdateVisibleArea(TerrainVoxel& voxel) {
    const int W = currentTerrain.VoxelsWide(), D = currentTerrain.VoxelsDeep();
    const int count = int(loadedCubes.size());
    for (int p : NeighbourPositions(voxel.x, voxel.y, voxel.z, W, D))
        if (p >= 0 && p < count)
            if (TerrainVoxel* neighbour = loadedCubes[size_t(p)].Get()) neighbour->SetVisible(true);
}

// Digs and uncovers in one call; a bare Dig would leave the neighbours behind the gap hidden.
void TerrainController::DigVoxel(TerrainVoxel& voxel) {
    voxel.Dig();
    UpdateVisibleArea(voxel);
}

// Fills the empty cell on top of the voxel that was hit. One layer up is W less in the index: with
// W = 4 and D = 2, a hit on x = 1, y = 1, z = 1 (index 13) fills index 9. Returns false when the
// hit voxel is in the top layer or the cell above is not dug.
bool TerrainController::FillTile(TerrainVoxel& hitVox) {
    if (hitVox.y - 1 < 0) return false;
    const int W = currentTerrain.VoxelsWide(), D = currentTerrain.VoxelsDeep();
    const int n = hitVox.x + W * (hitVox.z * D + hitVox.y - 1);
    if (n < 0 || n >= int(loadedCubes.size())) return false;
    TerrainVoxel* above = loadedCubes[size_t(n)].Get();
    if (!above || !above->isDug) return false;
    above->Fill();
    return true;
}

// Compares the block with its target and, on the way, overwrites currentTerrain.cubes with the
// present state. It visits all voxels even after a mismatch, because the record and
// matchingVoxels_ need the full pass. An empty grid counts as complete.
bool TerrainController::CheckCompletion() {
    const int voxels = VoxelCount();
    matchingVoxels_ = 0;
    if (voxels <= 0) return true;
    std::vector<bool>& cubes = currentTerrain.cubes ? *currentTerrain.cubes : currentTerrain.cubes.emplace();
    // A record shorter than the grid grows to it; a save's bedrock entry past the voxels is kept.
    if (int(cubes.size()) < voxels) cubes.resize(size_t(voxels), true);
    bool complete = true;
    for (int p = 0; p < voxels; ++p) {
        const TerrainVoxel* voxel = loadedCubes[size_t(p)].Get();
        cubes[size_t(p)] = voxel && !voxel->isDug;
        // A voxel without a target entry is wanted present.
        if (cubes[size_t(p)] == FlagAt(currentTerrain.targetState, p, true))
            ++matchingVoxels_;
        else
            complete = false;
    }
    return complete;
}

// Flips between the target view and the normal look, rewriting texture, shader and visibility
// voxel by voxel. Leaving the view has to undo what entering it set, so a new look added to one
// branch needs its counterpart in the other.
void TerrainController::ToggleTargetView() {
    targetViewEnabled = !targetViewEnabled;
    ShaderKind standard = ShaderKind::Lit, transparent = ShaderKind::Transparent;
    const bool haveStandard = ShaderNamed(standardViewShader, standard, "standardViewShader");
    // The transparent shader is looked up only on the way in, so a bad name is not logged when the
    // view closes.
    const bool haveTransparent = targetViewEnabled && ShaderNamed(transparentShader, transparent, "transparentShader");
    const std::shared_ptr<Texture> digTexture =
        targetViewTextures.empty() ? nullptr : targetViewTextures.back().shared();
    const std::shared_ptr<Texture> fillTexture = targetFillTexture.shared();
    const int voxels = VoxelCount();
    for (int p = 0; p < voxels; ++p) {
        TerrainVoxel* voxel = loadedCubes[size_t(p)].Get();
        if (!voxel) continue;
        if (targetViewEnabled) {
            const bool wanted = FlagAt(currentTerrain.targetState, voxel->myIndex, true);
            // Without a fill texture, a dug voxel that is wanted back takes the next branch and
            // looks like any other wanted one.
            if (wanted && voxel->isDug && fillTexture) {
                // Gone but wanted back: drawn as a see-through ghost with the fill pattern.
                voxel->SetTexture(fillTexture);
                if (haveTransparent) voxel->SetShader(transparent);
                voxel->ShowAsTargetGhost(true);
            } else if (wanted) {
                if (auto texture = TextureAt(targetViewTextures, voxel->y)) voxel->SetTexture(texture);
                if (haveStandard) voxel->SetShader(standard);
            } else {
                if (digTexture) voxel->SetTexture(digTexture);
                if (haveTransparent) voxel->SetShader(transparent);
            }
            voxel->OverrideVisibility(true);
        } else {
            if (haveStandard) voxel->SetShader(standard);
            // Layer textures must be back before ShowDepthGuide runs below, or they would paint
            // over its marks.
            if (auto texture = TextureAt(layerTextures, voxel->y)) voxel->SetTexture(texture);
            voxel->ShowAsTargetGhost(false);
            voxel->OverrideVisibility(false);
        }
    }
    if (targetViewEnabled)
        guideMarks_.clear();  // the target view has its own looks on every voxel
    else
        ShowDepthGuide();
}

// Turns a loose pile into a filled tile. The PushableDirt may sit on the object that hit or on a
// parent of it, and both are searched.
void TerrainController::OnLooseDirtHit(TerrainVoxel& voxel, GameObject* other) {
    if (!other || other->tag() != "looseDirt") return;
    PushableDirt* pile = other->GetComponent<PushableDirt>();
    if (!pile) pile = other->GetComponentInParent<PushableDirt>();
    if (!pile || pile->used) return;
    // A pile that fills nothing is not marked as used, so it can still fill a tile on a later hit.
    if (!FillTile(voxel)) return;
    // One pile may touch several voxels; the flag makes further hits return early, so it fills a
    // single tile.
    pile->used = true;
    engine::Destroy(other);
}

// Forwards the hit to the registered controller, and does nothing when there is none or this
// object has no TerrainVoxel.
void TileVoxelContact::OnCollisionEnter(const Collision& collision) {
    TerrainController* controller = TerrainController::instance.Get();
    TerrainVoxel* voxel = GetComponent<TerrainVoxel>();
    if (controller && voxel) controller->OnLooseDirtHit(*voxel, collision.gameObject.Get());
}
