#include "game/AutoplayDriver.h"

#include <algorithm>
#include <cmath>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/RotateControl.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/EndPoint.h"
#include "game/GameController.h"
#include "game/PushableDirt.h"

using namespace engine;

namespace {
constexpr float kDegrees = 57.29578f;
constexpr float kStraight = 1.0f;   // degrees off course still driven straight
constexpr float kTurnGain = 10.0f;  // degrees off course for a full turn
constexpr float kSpotTurn = 20.0f;  // degrees off course turned on the spot
constexpr float kTurnRate = 1.0f;   // a full turn's share of each track (DozerUserControl::turnSpeed)
constexpr float kLookAhead = 3.0f;  // metres along a leg ahead of the dozer it steers at
// Speeds in miles per hour, as the dozer reports them.
constexpr float kStopSpeed = 0.5f;   // slow enough to turn on the spot
constexpr float kCreepSpeed = 0.6f;  // the last centimetres before a drop
constexpr float kCreepRate = 2.0f;   // per metre still to go before a drop
constexpr float kFullSpeed = 5.0f;

const char* KindName(AutoplayDriver::StepKind kind) {
    switch (kind) {
        case AutoplayDriver::StepKind::Drop:
            return "drop";
        case AutoplayDriver::StepKind::Reverse:
            return "reverse";
        case AutoplayDriver::StepKind::Twist:
            return "twist";
        default:
            return "waypoint";
    }
}
}  // namespace

AutoplayDriver::Step AutoplayDriver::FindStep(const Transform& level, int n) {
    const std::string number = " " + std::to_string(n);
    if (Transform* at = level.Find("BotWaypoint" + number)) return {StepKind::Waypoint, at};
    if (Transform* at = level.Find("BotDrop" + number)) return {StepKind::Drop, at};
    if (Transform* at = level.Find("BotReverse" + number)) return {StepKind::Reverse, at};
    if (Transform* at = level.Find("BotTwist" + number)) return {StepKind::Twist, at};
    return {};
}

AutoplayDriver::Axes AutoplayDriver::SteerToward(const Vector3& local, bool reverse, float slowWithin) {
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    const float approach = slowWithin > 0.0f ? std::clamp(flat / slowWithin, 0.3f, 1.0f) : 1.0f;
    // Heading error in degrees, positive to the right (left-handed, Z forward); reversing, the
    // rear's error, positive when the point lies behind to the right.
    const float angle = std::atan2(local.x, reverse ? -local.z : local.z) * kDegrees;
    const float sign = reverse ? -1.0f : 1.0f;
    // The tracks skid the dozer round only once one of them stops (a track without input
    // brakes): on course drive straight, a little off hold the inner track, far off turn on
    // the spot. Steering is mirrored while reversing, so a right turn then swings the rear
    // right; on the spot it swings it left.
    if (std::abs(angle) < kStraight) return {sign * approach, 0.0f};
    const float turn = std::copysign(std::clamp(std::abs(angle) / kTurnGain, 0.4f, 1.0f), angle);
    if (std::abs(angle) >= kSpotTurn) return {0.0f, sign * turn};
    return {sign * std::min(approach, kTurnRate * std::abs(turn)), turn};
}

Vector3 AutoplayDriver::AimPoint(const Vector3& from, const Vector3& to, const Vector3& at, float lookAhead) {
    const Vector3 leg(to.x - from.x, 0.0f, to.z - from.z);
    const float length = leg.Magnitude();
    if (length < 1e-4f) return to;
    const Vector3 along = leg / length;
    const float done = std::clamp((at.x - from.x) * along.x + (at.z - from.z) * along.z, 0.0f, length);
    const float ahead = std::min(done + lookAhead, length);
    return Vector3(from.x + along.x * ahead, to.y, from.z + along.z * ahead);
}

void AutoplayDriver::Steer(float drive, float turn) {
    if (InputSystem* input = InputSystem::Get()) {
        input->InjectGamepadAxis("Drive", drive);
        input->InjectGamepadAxis("Turn", turn);
    }
}

void AutoplayDriver::Blade(float stick) {
    if (InputSystem* input = InputSystem::Get()) input->InjectGamepadAxis("PlowControl", stick);
}

void AutoplayDriver::Twist(float stick) {
    if (InputSystem* input = InputSystem::Get()) input->InjectGamepadAxis("PlowTwist", stick);
}

bool AutoplayDriver::Carrying(const LevelBase& level) const {
    for (const PushableDirt* pile : level.GetComponentsInChildren<PushableDirt>(true))
        if (pile->pickedup) return true;
    return false;
}

std::string AutoplayDriver::StallReason() const {
    const Scene* scene = Engine::Current().scenes().activeScene();
    const std::string name = scene ? scene->name : std::string("(none)");
    const GameController* controller = GameController::instance.Get();
    if (!controller) return fmt::format("scene '{}' has no game controller", name);
    if (controller->levelNames.empty()) return "the game controller has no levels to play (empty level pools?)";
    // Every level graded: the game is over and only the end scene is missing.
    if (controller->levelGrades.size() >= controller->levelNames.size())
        return fmt::format("the game has ended but scene '{}' did not load (missing?)",
                           quitInScene.empty() ? std::string("Feedback") : quitInScene);
    const LevelBase* level = controller->currentLevel.Get();
    const size_t index = size_t(std::max(controller->currentLevelIndex, 0));
    const std::string levelName = index < controller->levelNames.size() ? controller->levelNames[index] : "?";
    if (!level) return fmt::format("level {} '{}' is not running (its template missing?)", index + 1, levelName);
    if (!GameObject::FindObjectOfType<DozerController>())
        return fmt::format("level {} '{}' is running but there is no dozer (the Dozer template missing?)", index + 1,
                           levelName);
    return fmt::format("level {} '{}' did not end", index + 1, levelName);
}

bool AutoplayDriver::Watchdog() {
    const Scene* scene = Engine::Current().scenes().activeScene();
    const GameController* controller = GameController::instance.Get();
    const Progress now{scene ? scene->name : std::string(), controller,
                       controller ? static_cast<const void*>(controller->currentLevel.Get()) : nullptr,
                       controller ? controller->currentLevelIndex : -1, gamesPlayed_};
    if (now != progress_) {
        progress_ = now;
        stalled_ = 0.0;
        return false;
    }
    stalled_ += Time::unscaledDeltaTime();
    if (stalled_ <= double(stallSeconds)) return false;
    Log::Error("Autoplay: no progress for {:.0f} s: {}; the run is stopped", stalled_, StallReason());
    Engine::Current().Quit(kStalledExitCode);
    stalled_ = 0.0;
    return true;
}

void AutoplayDriver::Update() {
    if (Watchdog()) return Steer(0.0f, 0.0f);
    Scene* scene = Engine::Current().scenes().activeScene();
    if (!quitInScene.empty() && scene && scene->name == quitInScene) {
        const double before = sceneTime_;
        sceneTime_ += Time::unscaledDeltaTime();
        if (before < 1.0 && sceneTime_ >= 1.0) {
            ++gamesPlayed_;
            if (gamesPlayed_ >= games) {
                Engine::Current().Quit();
            } else {
                Log::Info("Autoplay: game {} of {} played; starting the next", gamesPlayed_, games);
                Engine::Current().scenes().LoadScene("Game");
            }
        }
        return;
    }
    sceneTime_ = 0.0;

    GameController* controller = GameController::instance.Get();
    LevelBase* level = controller ? controller->currentLevel.Get() : nullptr;
    DozerController* dozer = GameObject::FindObjectOfType<DozerController>();
    if (!level || !dozer || !dozer->userControl || !dozer->userControl->canDrive) {
        Steer(0.0f, 0.0f);
        Blade(0.0f);
        Twist(0.0f);
        return;
    }
    Transform* body = dozer->transform();
    if (level_.Get() != level->gameObject()) {
        level_ = level->gameObject();
        nextStep_ = 1;
        backingOff_ = false;
        lineFrom_ = body->position();
        bladePush_ = bladePushSeconds;
    }
    // A short push lowers the blade all the way (the blade control swings to its limit).
    Blade(bladePush_ > 0.0 ? 1.0f : 0.0f);
    bladePush_ -= Time::deltaTime();

    if (backingOff_) {
        if (Vector3::Distance(body->position(), backFrom_) < backOffDistance) return Steer(-1.0f, 0.0f);
        backingOff_ = false;
        ++nextStep_;
        lineFrom_ = body->position();
    }

    Step step = FindStep(*level->transform(), nextStep_);
    bool toEnd = false;
    if (!step.at) {
        if (auto* end = level->GetComponentInChildren<EndPoint>()) step.at = end->transform();
        toEnd = true;
    }
    if (!step.at) return Steer(0.0f, 0.0f);

    Twist(0.0f);
    if (step.kind == StepKind::Twist) {
        // Stopped, the stick pushed left (the twist grows) until the blade goes no further.
        const RotateControl* twist = dozer->GetComponentInChildren<RotateControl>();
        if (!twist || twist->currentTwistAmount >= twist->twistMax) {
            ++nextStep_;
            lineFrom_ = body->position();
            return Steer(0.0f, 0.0f);
        }
        Steer(0.0f, 0.0f);
        if (dozer->CurrentSpeed() <= kStopSpeed) Twist(-1.0f);
        return;
    }

    const Vector3 local = body->InverseTransformPoint(step.at->position());
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    if (!toEnd && step.kind != StepKind::Drop && flat < arriveDistance) {
        ++nextStep_;
        lineFrom_ = step.at->position();  // the next leg starts where this one was meant to end
        return;
    }
    if (step.kind == StepKind::Drop) {
        // The pile lands kDropAhead beyond the blade's centre: reverse once it would land here.
        const Transform* blade = dozer->plowControl ? dozer->plowControl->transform() : body;
        const float ahead = local.z - body->InverseTransformPoint(blade->position()).z;
        // Only on the way to it: a drop point off to the side is turned toward first.
        const bool onCourse = local.z > 0.0f && std::abs(std::atan2(local.x, local.z)) * kDegrees < 20.0f;
        if (onCourse && ahead <= kDropAhead) {
            if (!Carrying(*level)) Log::Info("Autoplay: at '{}' without a pile to drop", step.at->gameObject()->name());
            backingOff_ = true;
            backFrom_ = body->position();
            return Steer(-1.0f, 0.0f);
        }
        // Creep up to it, braking (no input) while faster: the dozer rolls on after the drop.
        const float creep = std::clamp((ahead - kDropAhead) * kCreepRate, kCreepSpeed, kFullSpeed);
        if (onCourse && dozer->CurrentSpeed() > creep) return Steer(0.0f, 0.0f);
    }

    const bool reverse = step.kind == StepKind::Reverse;
    // Steps are legs to follow (a lane past a pile); the end point is driven at directly.
    const Vector3 aim =
        toEnd ? step.at->position() : AimPoint(lineFrom_, step.at->position(), body->position(), kLookAhead);
    const Axes axes = SteerToward(body->InverseTransformPoint(aim), reverse, toEnd ? 0.0f : 8.0f);
    // A turn on the spot waits until the dozer has stopped rolling (no input brakes both tracks).
    if (axes.drive == 0.0f && dozer->CurrentSpeed() > kStopSpeed) return Steer(0.0f, 0.0f);
    Steer(axes.drive, axes.turn);
    if (Time::frameCount() % 25 == 0) {
        const Vector3 at = body->position();
        Log::Debug("Autoplay: dozer at ({:.1f}, {:.1f}, {:.1f}) heading to '{}' ({}), {:.1f} m, carrying: {}", at.x,
                   at.y, at.z, step.at->gameObject()->name(), KindName(step.kind), flat, Carrying(*level));
    }
}
