#include "terrain/TerrainRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/Deformable.h"
#include "terrain/Deformer.h"
#include "terrain/Plow.h"
#include "terrain/PlowCollider.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainDeformer.h"
#include "terrain/TerrainVoxel.h"

void RegisterTerrainComponents(engine::ComponentRegistry& registry) {
    registry.Register<TerrainVoxel>();
    registry.Register<SimpleTerrainVoxel>();
    registry.Register<CubeTerrainGenerator>();
    registry.Register<TerrainDeformer>();
    registry.Register<Deformable>();
    registry.Register<Deformer>();
    registry.Register<Plow>();
    registry.Register<PlowCollider>();
}
