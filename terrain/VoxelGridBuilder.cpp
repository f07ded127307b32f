/*
 * Lays out a whole grid of voxel objects from terrain data, with the bedrock slab below it and the
 * loose dirt piles. The material that BaseMaterial reads from the template is the base for
 * LayerLooks, which gives one material per depth layer; LayVoxels then indexes that list by layer.
 * No state is kept here between calls, so the caller owns the returned voxel list and carries the
 * looks from one step to the next.
 */
#include "terrain/VoxelGridBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "terrain/VoxelBlueprint.h"
#include "terrain/VoxelLooks.h"

using namespace engine;

namespace VoxelGridBuilder {

std::vector<std::shared_ptr<Material>> LayerLooks(const std::shared_ptr<Material>& base,
                                                  const std::vector<AssetRef<Texture>>& textures, int depth,
                                                  std::string_view owner, std::string_view listName,
                                                  bool warnWhenEmpty) {
    // Every layer starts with the base, so a layer with no texture, or a null one, keeps it. With
    // depth 4 and 2 textures, layers 0 and 1 are textured and layers 2 and 3 stay plain.
    std::vector<std::shared_ptr<Material>> looks(size_t(depth), base);
    if ((warnWhenEmpty || !textures.empty()) && int(textures.size()) < depth)
        Log::Warn("{}: {} has {} textures for {} depth layers; the lower layers keep the voxel template's look", owner,
                  listName, textures.size(), depth);
    // Without a base the list holds `depth` nulls, and LayVoxels leaves such voxels the material
    // they came with.
    if (!base) return looks;
    for (int j = 0; j < depth && j < int(textures.size()); ++j)
        if (textures[size_t(j)]) looks[size_t(j)] = VoxelLooks::WithTexture(base, textures[size_t(j)].shared());
    return looks;
}

std::shared_ptr<Material> BaseMaterial(const VoxelBlueprint& blueprint) {
    MeshRenderer* renderer = blueprint.prototype() ? blueprint.prototype()->GetComponent<MeshRenderer>() : nullptr;
    // Null when there is no prototype, no renderer on it or no material in its list.
    return renderer && !renderer->materials.empty() ? renderer->materials[0].shared() : nullptr;
}

std::vector<Ref<TerrainVoxel>> LayVoxels(const TerrainData& data, const VoxelBlueprint& blueprint, Transform* origin,
                                         const std::vector<std::shared_ptr<Material>>& looks,
                                         const std::function<void(TerrainVoxel&)>& prepare, bool& missingVoxel) {
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    const float cellW = data.CellWidth(), cellL = data.CellLength(), cellD = data.CellDepth();
    // Length runs along local x, depth down y and width along z, so the scale takes the cell sizes
    // in that order.
    const Vector3 scale(cellL, cellD, cellW);
    std::vector<Ref<TerrainVoxel>> voxels;
    voxels.reserve(size_t(data.VoxelCount()) + 1);
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < D; ++j)
            for (int k = 0; k < W; ++k) {
                // With cells 0.5 long, 0.25 deep and 1 wide, voxel k = 2, j = 1, i = 3 sits at
                // (1.5, -0.25, 2).
                GameObject* object =
                    blueprint.Make(origin, {cellL * float(i), -cellD * float(j), cellW * float(k)}, scale);
                TerrainVoxel* voxel = object ? object->GetComponent<TerrainVoxel>() : nullptr;
                if (voxel) {
                    // The field names do not follow the local axes: x takes the width index, which
                    // runs along local z, and z takes the length index, which runs along local x.
                    voxel->x = k;
                    voxel->y = j;
                    voxel->z = i;
                    voxel->myIndex = data.IndexOf(k, j, i);
                    MeshRenderer* renderer =
                        voxel->mainRenderer ? voxel->mainRenderer.Get() : object->GetComponent<MeshRenderer>();
                    if (renderer) {
                        renderer->SetVoxel(true);  // drawn inside the face-culled chunk meshes
                        if (size_t(j) < looks.size() && looks[size_t(j)]) renderer->SetSharedMaterial(looks[size_t(j)]);
                    }
                    if (prepare) prepare(*voxel);
                } else {
                    // Only ever set here, not cleared, so the caller must start it at false.
                    missingVoxel = true;
                }
                // A null is stored too, so that an entry's place in the list still follows the
                // loop order of length, depth and width.
                voxels.emplace_back(voxel);
            }
    return voxels;
}

GameObject* PlaceBedrock(const TerrainData& data, const Prefab& bedrockTemplate, Transform* origin) {
    GameObject* bedrock = Instantiate(bedrockTemplate, origin);
    if (!bedrock) return nullptr;
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    const float cellW = data.CellWidth(), cellL = data.CellLength();
    const int middleL = L / 2, middleW = W / 2;  // the middle voxel's index
    // Voxel positions are cell centres, hence the half cell. With L = 4 and cellL = 1, middleL is
    // 2 and x is 1.5, halfway between the first voxel at 0 and the last at 3.
    bedrock->transform()->SetLocalPosition(
        {cellL * float(middleL) - cellL * 0.5f, -data.depthScale * float(D), cellW * float(middleW) - cellW * 0.5f});
    bedrock->transform()->SetLocalScale({cellL * float(L), data.depthScale, cellW * float(W)});
    return bedrock;
}

void PlacePiles(const std::optional<std::vector<Vector3>>& positions, const AssetRef<Prefab>& pile,
                std::string_view owner) {
    // Tested before the template, so a terrain without piles logs no warning.
    if (!positions || positions->empty()) return;
    if (const std::shared_ptr<Prefab>& pileTemplate = pile.shared()) {
        for (const Vector3& position : *positions) Instantiate(*pileTemplate, position, Quaternion::Identity());
    } else {
        Log::Warn("{}: no looseDirtOjbectPrefab set; {} loose dirt piles not placed", owner, positions->size());
    }
}

}  // namespace VoxelGridBuilder
