/*
 * Takes the level and dozer from the game controller, or from the tutorial when there is none, and
 * moves the dozer only after every check has passed.
 */
#include "game/DozerRescue.h"

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameController.h"
#include "game/LevelBase.h"
#include "game/TutorialController.h"

using namespace engine;

bool RescueDozer() {
    GameController* controller = GameController::instance.Get();
    // The tutorial is asked only when no game controller exists; a controller without an open
    // level leaves this null and the rescue is refused.
    LevelBase* level = controller ? controller->currentLevel.Get() : nullptr;
    DozerController* dozer = controller ? controller->dozer.Get() : nullptr;
    // The tutorial has its own level and dozer.
    if (!controller)
        if (TutorialController* lessons = TutorialController::instance.Get()) {
            level = lessons->level.Get();
            dozer = lessons->dozer.Get();
        }
    if (!level || !dozer || !dozer->userControl || !dozer->userControl->canDrive) return false;
    Transform* start = level->dozerStartPos.Get();
    if (!start) {
        Log::Warn("Level '{}' has no dozerStartPos; the dozer cannot be reset", level->gameObject()->name());
        return false;
    }
    dozer->transform()->SetPositionAndRotation(start->position(), start->rotation());
    if (auto* body = dozer->GetComponent<Rigidbody>()) {
        // Without this the dozer would carry its old motion and spin into the start pose.
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
    // Charged last, so a refused rescue costs nothing.
    level->AccrueDamage();
    Log::Info("The dozer was put back at the start of '{}' (one damage)", level->gameObject()->name());
    return true;
}
