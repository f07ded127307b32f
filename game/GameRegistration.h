#pragma once

namespace engine {
class ComponentRegistry;
}

// The game's component types, so scene and level files can name them.
void RegisterGameComponents(engine::ComponentRegistry& registry);
