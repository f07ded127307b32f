#include "game/AutoplayDriver.h"

#include <algorithm>
#include <cmath>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/EndPoint.h"
#include "game/GameController.h"

using namespace engine;

void AutoplayDriver::Steer(float drive, float turn) {
    if (InputSystem* input = InputSystem::Get()) {
        input->InjectGamepadAxis("Drive", drive);
        input->InjectGamepadAxis("Turn", turn);
    }
}

void AutoplayDriver::Update() {
    Scene* scene = Engine::Current().scenes().activeScene();
    if (!quitInScene.empty() && scene && scene->name == quitInScene) {
        sceneTime_ += Time::unscaledDeltaTime();
        if (sceneTime_ >= 1.0) Engine::Current().Quit();
        return;
    }
    sceneTime_ = 0.0;

    GameController* controller = GameController::instance.Get();
    LevelBase* level = controller ? controller->currentLevel.Get() : nullptr;
    DozerController* dozer = GameObject::FindObjectOfType<DozerController>();
    if (!level || !dozer || !dozer->userControl || !dozer->userControl->canDrive) {
        Steer(0.0f, 0.0f);
        return;
    }
    if (level_.Get() != level->gameObject()) {
        level_ = level->gameObject();
        nextWaypoint_ = 1;
    }

    Transform* goal = level->transform()->Find("BotWaypoint " + std::to_string(nextWaypoint_));
    if (!goal)
        if (auto* end = level->GetComponentInChildren<EndPoint>()) goal = end->transform();
    if (!goal) return Steer(0.0f, 0.0f);

    const Vector3 local = dozer->transform()->InverseTransformPoint(goal->position());
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    if (goal->gameObject()->name().starts_with("BotWaypoint") && flat < arriveDistance) {
        ++nextWaypoint_;
        return;
    }
    // Heading error in degrees, positive to the right (left-handed, Z forward).
    const float angle = std::atan2(local.x, local.z) * 57.29578f;
    const float turn = std::clamp(angle / 15.0f, -1.0f, 1.0f);
    // Turn on the spot when far off course; ease off before a waypoint, where it turns.
    const bool waypoint = goal->gameObject()->name().starts_with("BotWaypoint");
    const float approach = waypoint ? std::clamp(flat / 8.0f, 0.3f, 1.0f) : 1.0f;
    const bool rolling = dozer->CurrentSpeed() > 1.0f;  // miles per hour
    const float drive = std::abs(angle) < 30.0f ? approach * (1.0f - std::abs(angle) / 40.0f) : rolling ? -0.5f : 0.0f;
    Steer(drive, turn);
    if (Time::frameCount() % 25 == 0) {
        const Vector3 at = dozer->transform()->position();
        Log::Debug("Autoplay: dozer at ({:.1f}, {:.1f}, {:.1f}) heading to '{}', {:.0f} degrees off", at.x, at.y, at.z,
                   goal->gameObject()->name(), angle);
    }
}
