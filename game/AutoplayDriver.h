#pragma once
// A simple driver for runs without a player (`--autoplay`, tests): while the game lets the
// dozer drive, it steers toward the level's waypoints (objects named "BotWaypoint 1",
// "BotWaypoint 2", ... inside the level: where a level wants a pile pushed) and then
// toward its end point, through the same drive axes as the on-screen stick ("Drive",
// "Turn", given as a gamepad's). With `quitInScene` set it ends the run a second after
// that scene has loaded.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class AutoplayDriver final : public engine::Behaviour {
    TESSVALE_COMPONENT(AutoplayDriver)
public:
    float arriveDistance = 1.5f;  // a waypoint counts as reached this close (metres)
    std::string quitInScene;

    void Reflect(engine::FieldVisitor& v) override {
        v("arriveDistance", arriveDistance);
        v("quitInScene", quitInScene);
    }
    void Update() override;

private:
    void Steer(float drive, float turn);
    engine::Ref<engine::GameObject> level_;
    int nextWaypoint_ = 1;
    double sceneTime_ = 0.0;
};
