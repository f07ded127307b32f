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
    // The controller builds its block at start-up; the start share is taken once it stands.
    if (startingState < 0.0f) startingState = CurrentState();
    if (startingState >= 0.0f) completed = CurrentState() == 1.0f;
}

float TileTerrainTask::CurrentState() const {
    TerrainController* tiles = controller.Get();
    if (!tiles || !tiles->terrainLoaded) return -1.0f;
    // CheckCompletion mirrors the voxels into the record's cubes, which are then compared.
    tiles->CheckCompletion();
    const TerrainData& record = tiles->currentTerrain;
    const int64_t voxels = record.VoxelCount();
    if (voxels <= 0 || !record.cubes) return -1.0f;
    int64_t matching = 0;
    for (int64_t p = 0; p < voxels; ++p) {
        const bool wanted =
            !record.targetState || size_t(p) >= record.targetState->size() || (*record.targetState)[size_t(p)];
        if ((*record.cubes)[size_t(p)] == wanted) ++matching;
    }
    return float(matching) / float(voxels);
}

void TileTerrainTask::CalculateGrade() {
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
