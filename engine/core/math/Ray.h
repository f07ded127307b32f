#pragma once
// A half-line: origin plus a unit direction.

#include "engine/core/math/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::Forward();  // always unit length (or zero if built from zero)

    Ray() = default;
    // The direction is normalized here.
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.Normalized()) {}

    void SetDirection(const Vector3& d) { direction = d.Normalized(); }
    // origin + direction * distance.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
