#pragma once
// Registers the overlay's component types with the engine's registry. Called by the app and the
// tests.

namespace engine {
class ComponentRegistry;
}

namespace Orvane::Kestrava {

void RegisterOverlayComponents(engine::ComponentRegistry& registry);

}  // namespace Orvane::Kestrava
