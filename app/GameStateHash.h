#pragma once
// The game's part of the state hash (the engine adds its clock): the dozer's pose and motion,
// the dirt in the blade, every voxel's state, and the levels played with their grades and
// damages. And a log line with the hash after every level.

#include <string>
#include <vector>

#include "engine/automation/StateHash.h"
#include "engine/core/Behaviour.h"

void HashGameState(engine::StateHash& hash);

// Survives scene loads; logs "State hash after level N (NAME): HASH" when a level is recorded.
class LevelStateLog final : public engine::Behaviour {
    TESSVALE_COMPONENT(LevelStateLog)
public:
    std::vector<std::string> hashes;  // one per level of the game being played, in order
    void LateUpdate() override;

private:
    size_t seen_ = 0;
    engine::Ref<engine::Behaviour> controller_;
};
