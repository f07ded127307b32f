/*
 * Tracks the "Plow" colliders inside the trigger by handle and reports to the tutorial or the game
 * only when the first one enters.
 */
#include "game/EndPoint.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/AudioManager.h"
#include "game/GameController.h"
#include "game/TutorialController.h"

void EndPoint::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Plow")) return;
    // Colliders that died inside never sent their exit: they no longer count.
    std::erase_if(bladeInside_, [](engine::ObjectHandle h) { return !engine::ObjectRegistry::Get().Resolve(h); });
    // Read after dead handles are dropped and before the new one is added. With two blade
    // colliders, the first to enter reports and the second does not, and both must leave or die
    // before the next report.
    const bool firstIn = bladeInside_.empty();
    if (std::find(bladeInside_.begin(), bladeInside_.end(), other->Handle()) == bladeInside_.end())
        bladeInside_.push_back(other->Handle());
    if (!firstIn) return;
    PlaySound("Chimes");  // on every entry of the blade; the receivers ignore repeats
    if (tutorial) {
        if (TutorialController* lessons = TutorialController::instance.Get())
            lessons->EndPointHit();
        else
            engine::Log::Warn("End point reached in tutorial mode, but the scene has no tutorial controller");
    } else if (GameController* controller = GameController::instance.Get())
        controller->EndPointHit();
}

void EndPoint::OnTriggerExit(engine::Collider* other) {
    if (!other) return;
    // No tag check is needed, since erasing a handle that is not listed changes nothing.
    std::erase(bladeInside_, other->Handle());
}
