#pragma once
// A simple driver for runs without a player (`--autoplay`, tests): while the game lets the
// dozer drive, it follows the level's bot steps and then drives to its end point, through the
// same drive axes as the on-screen stick ("Drive", "Turn", given as a gamepad's). With
// `quitInScene` set it ends the run a second after that scene has loaded, or, with `games`
// above 1, starts the next game ("Game") until that many have been played.
//
// A watchdog ends a run that cannot progress (no game controller, empty level pools, a level
// that never ends, the end scene missing): when neither the scene, the level nor the game
// count has changed for `stallSeconds` of unscaled time, it logs what it is stuck on and quits
// with exit code kStalledExitCode.
//
// Bot steps are children of the level numbered from 1 in one sequence, the kind in the name
// (game/tools/make_game_content.py places them):
//   "BotWaypoint N"  drive forward until the dozer is within `arriveDistance` of it;
//   "BotDrop N"      drive forward, carrying a pile, and reverse once the blade is kDropAhead
//                    short of it, so the pile lands on it (the blade drops its load on
//                    reversing); then back straight off `backOffDistance`;
//   "BotReverse N"   reverse, steering the rear, until the dozer is within `arriveDistance`;
//   "BotTwist N"     stop and push the blade stick sideways until the blade has twisted as far
//                    as it goes (a gap narrower than the straight blade), then go on.
// Each step is a leg from the previous step's point (from the dozer, at a level's start or
// after a drop), followed closely, so a level can lead the dozer down a lane past a pile:
// driving forward into a dropped pile scoops it again. The bot reverses only at drops and
// reverse steps, and turns on the spot only once it has stopped rolling. At each level's start
// it pushes the blade stick down ("PlowControl"), as a player does to dig: the blade cuts only
// what stands in its lowered volume, and piles are scooped at any blade height.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Vector3.h"

class LevelBase;

class AutoplayDriver final : public engine::Behaviour {
    TESSVALE_COMPONENT(AutoplayDriver)
public:
    float arriveDistance = 1.5f;    // a waypoint counts as reached this close (metres)
    float backOffDistance = 2.5f;   // how far the dozer backs away from a dropped pile
    float bladePushSeconds = 0.3f;  // how long the blade stick is pushed down at a level's start
    std::string quitInScene;
    int games = 1;                // games to play before quitting in quitInScene
    float stallSeconds = 300.0f;  // unscaled seconds without progress before the run is given up

    static constexpr int kStalledExitCode = 3;
    int gamesPlayed() const { return gamesPlayed_; }

    // How far ahead of the blade's centre a dropped pile lands (the blade's drop distance).
    static constexpr float kDropAhead = 0.7f;

    enum class StepKind { Waypoint, Drop, Reverse, Twist };
    struct Step {
        StepKind kind = StepKind::Waypoint;
        engine::Transform* at = nullptr;
    };
    // Step `n` of the level's bot steps; no `at` when the level has none by that number.
    static Step FindStep(const engine::Transform& level, int n);

    // Drive and turn (each -1..1) toward `local`, a point in the dozer's frame (X right,
    // Z forward): forward, or with `reverse` backward, steering the rear. Far off course it
    // turns on the spot (no drive); `slowWithin` eases the speed off this close to the point.
    struct Axes {
        float drive = 0.0f;
        float turn = 0.0f;
    };
    static Axes SteerToward(const engine::Vector3& local, bool reverse, float slowWithin);
    // The point to steer at on the leg `from` -> `to` (flat, XZ) for a dozer at `at`: its
    // nearest point on the leg moved `lookAhead` on, no further than `to`.
    static engine::Vector3 AimPoint(const engine::Vector3& from, const engine::Vector3& to, const engine::Vector3& at,
                                    float lookAhead);

    void Reflect(engine::FieldVisitor& v) override {
        v("arriveDistance", arriveDistance);
        v("backOffDistance", backOffDistance);
        v("bladePushSeconds", bladePushSeconds);
        v("quitInScene", quitInScene);
        v("games", games);
        v("stallSeconds", stallSeconds);
    }
    void Update() override;

private:
    void Steer(float drive, float turn);
    // Advances the watchdog; true when it has ended the run.
    bool Watchdog();
    std::string StallReason() const;
    void Blade(float stick);
    void Twist(float stick);
    bool Carrying(const LevelBase& level) const;
    engine::Ref<engine::GameObject> level_;
    int nextStep_ = 1;
    bool backingOff_ = false;
    engine::Vector3 backFrom_;
    engine::Vector3 lineFrom_;  // where the current leg starts
    double sceneTime_ = 0.0;
    double bladePush_ = 0.0;  // seconds the blade stick is still held down at a level's start
    int gamesPlayed_ = 0;
    // What counts as progress: the scene, the controller, its level and the games played.
    struct Progress {
        std::string scene;
        const void* controller = nullptr;
        const void* level = nullptr;
        int levelIndex = -1;
        int games = 0;
        bool operator==(const Progress&) const = default;
    };
    Progress progress_;
    double stalled_ = 0.0;
};
