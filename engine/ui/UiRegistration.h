#pragma once
// Registers every interface component type (canvas, rectangles, graphics, groups, buttons,
// input fields, scroll views, masks, tweens) for scene files.

namespace engine {

class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
