#pragma once
// A tile-terrain task: the block served by the TerrainController on the same object is graded
// by the share of its voxels in their target state (the bedrock aside), scaled against the
// share when the block was built, like the other shaped-ground tasks.

#include "engine/core/Reflect.h"
#include "game/TaskBase.h"
#include "terrain/TerrainController.h"

class TileTerrainTask final : public TaskBase {
    TESSVALE_COMPONENT(TileTerrainTask)

public:
    engine::Ref<TerrainController> controller;  // found on the same object at start-up
    float startingState = -1.0f;                // share in the target state once built; −1 until then

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void CalculateGrade() override;
    // A block that only wants tiles put back says so ("TaskFillTiles"); any other asks for its
    // target shape. Judged from the block as it was built.
    const char* summaryKey() const override { return fillOnly_ ? "TaskFillTiles" : "TaskMatchTiles"; }
    // Share of the block's voxels whose presence matched the target state when the controller
    // last checked it (it does every frame); −1 before the block is built.
    float CurrentState() const;
    // True when the block has gaps to fill and nothing to dig.
    static bool OnlyWantsFilling(const TerrainData& data);

private:
    bool warnedNoController_ = false;
    bool fillOnly_ = false;
};
