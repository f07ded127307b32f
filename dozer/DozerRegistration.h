#pragma once

namespace engine {
class ComponentRegistry;
}

// Registers the dozer's component types (drive, controls, blade, sound, shaker).
void RegisterDozerComponents(engine::ComponentRegistry& registry);
