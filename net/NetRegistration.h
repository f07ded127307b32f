#pragma once
// Registers the backend client's component types (AWSWrapper, and the identity and location
// behaviours as they arrive) with the engine's registry. Called by the app and the tests.

namespace engine {
class ComponentRegistry;
}

namespace Orvane::Net {

void RegisterNetComponents(engine::ComponentRegistry& registry);

}  // namespace Orvane::Net
