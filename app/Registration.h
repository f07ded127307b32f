#pragma once
// Registers the component types of every folder, so scene files can name them.

namespace engine {
class ComponentRegistry;
}

void RegisterAllComponents(engine::ComponentRegistry& registry);
