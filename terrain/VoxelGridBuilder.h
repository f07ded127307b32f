#pragma once
// Builds voxel grids by the level terrain file's layout rules. The cube terrain (play and
// target grids) and the tile terrain lay out their voxels the same way; this is that way.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainVoxel.h"

class VoxelBlueprint;

namespace VoxelGridBuilder {

// The main texture per depth layer as shared materials made from the voxel template's. A
// list shorter than the layers is logged as `owner` (also an empty one when `warnWhenEmpty`).
std::vector<std::shared_ptr<engine::Material>> LayerLooks(
    const std::shared_ptr<engine::Material>& base, const std::vector<engine::AssetRef<engine::Texture>>& textures,
    int depth, std::string_view owner, std::string_view listName, bool warnWhenEmpty);

// The template's first material: the base of every layer look.
std::shared_ptr<engine::Material> BaseMaterial(const VoxelBlueprint& blueprint);

// Makes W × L × D voxels under `origin` in the file's order (length, then depth, then width),
// scaled to one cell, each drawn in its layer's look inside the chunk meshes; `prepare` runs on
// each new voxel. An entry is none where the template has no TerrainVoxel (`missingVoxel` set).
std::vector<engine::Ref<TerrainVoxel>> LayVoxels(const TerrainData& data, const VoxelBlueprint& blueprint,
                                                 engine::Transform* origin,
                                                 const std::vector<std::shared_ptr<engine::Material>>& looks,
                                                 const std::function<void(TerrainVoxel&)>& prepare, bool& missingVoxel);

// The bedrock slab under the grid; null when the template could not be made.
engine::GameObject* PlaceBedrock(const TerrainData& data, const engine::Prefab& bedrockTemplate,
                                 engine::Transform* origin);

// The loose dirt piles the file lists; logged as `owner` when there is no pile template.
void PlacePiles(const std::optional<std::vector<engine::Vector3>>& positions,
                const engine::AssetRef<engine::Prefab>& pile, std::string_view owner);

}  // namespace VoxelGridBuilder
