/*
 * Does nothing when the component is null or does not implement ResettablePlow.
 */
#include "game/PlowSound.h"

#include "dozer/DozerHooks.h"
#include "engine/core/Component.h"

void SetPlowSound(engine::Component* plowControl, bool on) {
    if (auto* plow = dynamic_cast<ResettablePlow*>(plowControl)) plow->AllowDigSound(on);
}
