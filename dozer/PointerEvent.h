#pragma once
// A pointer (finger or mouse) event as the interface layer hands it to a drag handler.

#include "engine/core/math/Vector2.h"

struct PointerEvent {
    engine::Vector2 position;  // screen pixels, origin at the bottom left
};
