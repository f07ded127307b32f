#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers the terrain's component types (voxels, the cube terrain generator).
void RegisterTerrainComponents(engine::ComponentRegistry& registry);
