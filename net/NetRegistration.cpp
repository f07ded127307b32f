/*
 * Adds AWSWrapper, GetZipCode and LocationService to the caller's component registry, one Register
 * call per type, keeping no state.
 */
#include "net/NetRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "net/AWSWrapper.h"
#include "net/GetZipCode.h"
#include "net/LocationService.h"

namespace Orvane::Net {

void RegisterNetComponents(engine::ComponentRegistry& registry) {
    registry.Register<AWSWrapper>();
    registry.Register<GetZipCode>();
    registry.Register<LocationService>();
}

}  // namespace Orvane::Net
