#pragma once
// Shared voxel materials: every voxel of one look (a base material with a given main texture
// or shader) draws with the same Material, so thousands of voxels cost one material and keep
// the renderer's chunk meshes to one part per look.

#include <cstddef>
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace VoxelLooks {

// `base` with `texture` as its main texture (base itself when it already has it).
std::shared_ptr<engine::Material> WithTexture(const std::shared_ptr<engine::Material>& base,
                                              const std::shared_ptr<engine::Texture>& texture);
// `base` drawn with `shader` (base itself when it already uses it).
std::shared_ptr<engine::Material> WithShader(const std::shared_ptr<engine::Material>& base, engine::ShaderKind shader);
// How many looks the cache holds (those still in use, and until the next new look, released ones).
size_t CachedLooks();

}  // namespace VoxelLooks
