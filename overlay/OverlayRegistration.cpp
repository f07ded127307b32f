#include "overlay/OverlayRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "overlay/BadgeController.h"

namespace Orvane::Kestrava {

void RegisterOverlayComponents(engine::ComponentRegistry& registry) { registry.Register<BadgeController>(); }

}  // namespace Orvane::Kestrava
