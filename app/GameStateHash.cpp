/*
 * Feeds the parts of the game that a reproducible run must repeat into a state hash, and logs a
 * hash as levels are finished. GameEngineSetup hands HashGameState to the engine, while
 * LevelStateLog asks the current StateHasher for a value whenever the game controller has gained a
 * grade. Adding, dropping or reordering a value here changes what is hashed, so hashes in earlier
 * recordings may no longer match.
 */
#include "app/GameStateHash.h"

#include "dozer/DozerController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameController.h"
#include "terrain/CollisionPainter.h"
#include "terrain/CubePlow.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainVoxel.h"
#include "terrain/VoxelWaker.h"

using namespace engine;

void HashGameState(StateHash& hash) {
    for (DozerController* dozer : GameObject::FindObjectsOfType<DozerController>()) {
        hash.Add(dozer->transform()->position());
        hash.Add(dozer->transform()->rotation());
        // A dozer without a body adds its pose alone.
        if (Rigidbody* body = dozer->m_Rigidbody.Get()) {
            hash.Add(body->velocity());
            hash.Add(body->angularVelocity());
        }
    }
    for (CubePlow* plow : GameObject::FindObjectsOfType<CubePlow>(true)) hash.Add(plow->dirtInBlade);
    for (CollisionPainter* painter : GameObject::FindObjectsOfType<CollisionPainter>(true))
        hash.Add(painter->dirtInBlade);
    // Voxels in the order the engine holds them (the order they were made in); those of a
    // plain-data grid by the grid, in index order, whether they have an object or not.
    for (CubeTerrainGenerator* block : GameObject::FindObjectsOfType<CubeTerrainGenerator>(true)) {
        const VoxelWaker* field = block->playField();
        // A block without a plain-data grid has nothing to add here; its voxels are hashed as
        // objects in the next loop.
        if (!field) continue;
        if (block->terrainOriginPoint) hash.Add(block->terrainOriginPoint->position());
        for (int n = 0; n < block->playVoxelCount(); ++n) hash.Add(int(field->FlagsOf(n)));
    }
    for (TerrainVoxel* voxel : GameObject::FindObjectsOfType<TerrainVoxel>(true)) {
        // These voxels were covered by the grid loop above, so hashing them again would count the
        // same state twice.
        if (voxel->fieldBacked) continue;
        hash.Add(voxel->myIndex);
        hash.Add(voxel->isDug);
        hash.Add(voxel->gameObject()->activeSelf());
        hash.Add(voxel->transform()->position());
    }
    for (SimpleTerrainVoxel* voxel : GameObject::FindObjectsOfType<SimpleTerrainVoxel>(true)) {
        hash.Add(voxel->myIndex);
        hash.Add(voxel->isDug);
        hash.Add(voxel->gameObject()->activeSelf());
        hash.Add(voxel->transform()->position());
    }
    // Outside a game there is no controller, and the hash then holds no level results.
    if (GameController* controller = GameController::instance.Get()) {
        for (const std::string& name : controller->levelNames) hash.Add(name);
        for (Grade grade : controller->levelGrades) hash.Add(int(grade));
        for (int damage : controller->levelDamages) hash.Add(damage);
    }
}

// Polls the controller's grades instead of being told about them: seen_ counts the grades already
// logged, and anything beyond it is new.
void LevelStateLog::LateUpdate() {
    GameController* controller = GameController::instance.Get();
    if (!controller) return;
    if (controller_.Get() != controller) {  // a new game (the scene was loaded again)
        controller_ = controller;
        seen_ = 0;
        hashes.clear();  // a process playing game after game keeps only the current one's
    }
    auto* hasher = StateHasher::Current();
    // With seen_ at 1 and three grades recorded, this logs levels 2 and 3 in one call, both with
    // the state of the current frame.
    while (seen_ < controller->levelGrades.size()) {
        const size_t index = seen_++;
        // The list of names may be shorter than the list of grades, so the index is checked first.
        const std::string name = index < controller->levelNames.size() ? controller->levelNames[index] : "?";
        // Without a hasher a "-" is stored, which keeps hashes at one entry per grade.
        const std::string value = hasher ? hasher->Compute() : std::string("-");
        hashes.push_back(value);
        Log::Info("State hash after level {} ({}) at frame {}: {}", index + 1, name,
                  Engine::Current().time().frameCount, value);
    }
}
