/*
 * Measures how much of a tile block matches its target and grades the gain since the start. Update
 * waits for the controller's terrain, takes the starting share once, then refreshes `completed`
 * each frame; CalculateGrade passes the starting and current shares to ScaledGrade.
 */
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
        // The check must come first: CurrentState reads the match count that it leaves behind.
        tiles->CheckCompletion();
        startingState = CurrentState();
        fillOnly_ = OnlyWantsFilling(tiles->currentTerrain);
    }
    // Equal counts divide to exactly 1.0; 4095 of 4096 gives about 0.99976 and is not complete.
    completed = CurrentState() == 1.0f;
}

bool TileTerrainTask::OnlyWantsFilling(const TerrainData& data) {
    if (!data.cubes || !data.targetState) return false;
    const std::vector<bool>& present = *data.cubes;
    const std::vector<bool>& wanted = *data.targetState;
    bool anyGap = false;
    // Entries beyond the shorter grid are ignored. Present {1,0} with wanted {1,1} gives true;
    // wanted {0,1} gives false at the first entry.
    for (size_t p = 0; p < wanted.size() && p < present.size(); ++p) {
        if (present[p] && !wanted[p]) return false;  // something to dig
        anyGap = anyGap || (!present[p] && wanted[p]);
    }
    return anyGap;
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
        // The flag limits the error to one log line however often a grade is asked for.
        if (!warnedNoController_)
            Log::Error("TileTerrainTask on '{}': no built tile terrain to grade; the task is Failed",
                       gameObject()->name());
        warnedNoController_ = true;
        grade = Grade::Failed;
        return;
    }
    grade = ScaledGrade::Apply(startingState, current);
}
