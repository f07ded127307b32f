#include "terrain/TileTerrainTask.h"

#include "engine/core/Log.h"
#include "terrain/ScaledGrade.h"

using namespace engine;

void TileTerrainTask::Reflect(FieldVisitor& v) {
    TaskBase::Reflect(v);
    v("controller", controller);
    v("startingState", startingState);
}

void TileTerrainTask::Start() {
    if (!controller) controller = GetComponent<TerrainController>();
}

void TileTerrainTask::Update() {
    TerrainController* tiles = controller.Get();
    if (!tiles || !tiles->terrainLoaded) return;
    // The controller builds its block at start-up; the start share is taken once it stands.
    if (startingState < 0.0f) {
        tiles->CheckCompletion();
        startingState = CurrentState();
    }
    completed = CurrentState() == 1.0f;
}

float TileTerrainTask::CurrentState() const {
    const TerrainController* tiles = controller.Get();
    if (!tiles || !tiles->terrainLoaded || tiles->VoxelCount() <= 0) return -1.0f;
    return float(tiles->MatchingVoxels()) / float(tiles->VoxelCount());
}

void TileTerrainTask::CalculateGrade() {
    if (TerrainController* tiles = controller.Get(); tiles && tiles->terrainLoaded) tiles->CheckCompletion();
    const float current = CurrentState();
    if (current < 0.0f || startingState < 0.0f) {
        if (!warnedNoController_)
            Log::Error("TileTerrainTask on '{}': no built tile terrain to grade; the task is Failed",
                       gameObject()->name());
        warnedNoController_ = true;
        grade = Grade::Failed;
        return;
    }
    grade = ScaledGrade::Apply(startingState, current);
}
