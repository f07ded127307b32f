#pragma once
// Switches the blade's dirt-contact sound through the dozer's blade hook (ResettablePlow).

namespace engine {
class Component;
}

void SetPlowSound(engine::Component* plowControl, bool on);
