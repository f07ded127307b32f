/*
 * Makes the terrain's component types known to the engine's component registry and adds one
 * operation to the separate operation registry. VoxelBlueprint relies on such registration: it
 * asks the registry for a type by name and builds copies from the registered factories, falling
 * back to Instantiate when a component's type is not there.
 */
#include "terrain/TerrainRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "terrain/CollisionPainter.h"
#include "terrain/CubePlow.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/Deformable.h"
#include "terrain/Deformer.h"
#include "terrain/DiggableTerrain.h"
#include "terrain/PaintCanvas.h"
#include "terrain/PaintingBladeSwitch.h"
#include "terrain/PileIntake.h"
#include "terrain/Plow.h"
#include "terrain/PlowCollider.h"
#include "terrain/SceneDeformers.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainController.h"
#include "terrain/TerrainDeformer.h"
#include "terrain/TerrainVoxel.h"
#include "terrain/TileTerrainTask.h"
#include "terrain/VoxelsFromTexture.h"

void RegisterTerrainComponents(engine::ComponentRegistry& registry) {
    registry.Register<TerrainVoxel>();
    registry.Register<PileIntake>();
    registry.Register<SimpleTerrainVoxel>();
    registry.Register<CubeTerrainGenerator>();
    registry.Register<TerrainDeformer>();
    registry.Register<Deformable>();
    registry.Register<Deformer>();
    registry.Register<SceneDeformers>();
    registry.Register<Plow>();
    registry.Register<PlowCollider>();
    registry.Register<CubePlow>();
    registry.Register<CollisionPainter>();
    registry.Register<VoxelsFromTexture>();
    registry.Register<TerrainController>();
    registry.Register<TileVoxelContact>();
    registry.Register<TileTerrainTask>();
    // This goes to the registry that OperationRegistry::Get() returns, not to the one passed in.
    // The operation is added under the string, so renaming the method does not change the name it
    // is looked up by.
    engine::OperationRegistry::Get().Add("ToggleTargetView", &TerrainController::ToggleTargetView);
    registry.Register<PaintCanvas>();
    registry.Register<DiggableTerrain>();
    registry.Register<TerrainTextureModifier>();
    registry.Register<PaintingBladeSwitch>();
}
