#pragma once
// Writes one value into a component's declared field by name (animation clips, switches
// that set a field of a component they do not know the type of).

#include <string_view>

#include "engine/core/math/Vector4.h"

namespace engine {

class Component;

// Numbers take value.x (bools: x > 0.5), vectors and colours take as many components as they
// have, rotations take Euler degrees. Returns false when the component has no such field.
bool WriteField(Component& component, std::string_view name, const Vector4& value);

}  // namespace engine
