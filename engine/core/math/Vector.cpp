/*
 * Gives both vector types one spring step through a single template, so their behaviour cannot
 * drift apart. The caller keeps currentVelocity between calls, since each step reads it and writes
 * it back.
 */
#include <cmath>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

namespace {

// Shared implementation of the critically damped spring for Vector2 / Vector3
// (see Mathf::SmoothDamp). The speed cap applies to the vector's length.
template <typename V>
V SmoothDampImpl(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime) {
    // The negated test also catches NaN; velocity stays untouched.
    if (!(deltaTime > 0.0f)) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e^-x: smoothTime 0.5 and deltaTime 0.1 give x = 0.4 and a factor near 0.67.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    V change = current - target;
    const V originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrMag = change.SqrMagnitude();
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    // Shifts the target to match the shortened offset; originalTo keeps the real one for the
    // overshoot test.
    target = current - change;

    const V temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    V output = target + (change + temp) * exp;

    // Prevent overshooting the original target.
    if (V::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        // Leftover velocity would carry the next step past the target.
        currentVelocity = V::Zero();
    }
    return output;
}

}  // namespace

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
