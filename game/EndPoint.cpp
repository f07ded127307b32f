#include "game/EndPoint.h"

#include "engine/physics/Collider.h"
#include "game/AudioManager.h"
#include "game/GameController.h"
#include "game/LaterParts.h"

void EndPoint::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Plow")) return;
    PlaySound("Chimes");  // on every entry; the receivers ignore repeats
    if (tutorial)
        TutorialEndPointHit();
    else if (GameController* controller = GameController::instance.Get())
        controller->EndPointHit();
}
