#include "overlay/OverlayRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "overlay/BadgeController.h"
#include "overlay/PlatformResultsReporter.h"

namespace Orvane::Kestrava {

void RegisterOverlayComponents(engine::ComponentRegistry& registry) {
    registry.Register<BadgeController>();
    registry.Register<PlatformResultsReporter>();
}

}  // namespace Orvane::Kestrava
