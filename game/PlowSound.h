#pragma once
// Switches the blade's dirt-contact sound (`playSound` of the dozer's blade dirt volume).
// That volume arrives with the terrain work; until then the dozer has none and this does
// nothing.

namespace engine {
class Component;
}

void SetPlowSound(engine::Component* plowControl, bool on);
