/*
 * Declares the single call that registers the presentation behaviours and their operations.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterPresentationComponents(engine::ComponentRegistry& registry);
