#pragma once
// A curve of keyframes evaluated with cubic Hermite interpolation between keys (each key has
// in and out tangents). Used for easing tweens and for animation clips. Outside the keys the
// curve holds its first and last values.

#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);
    static AnimationCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);
    static AnimationCurve Constant(float value);

    // An empty curve evaluates to `t` (straight line), which is what a tween without a curve wants.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    void AddKey(Keyframe key);

    void Reflect(FieldVisitor& v) { v("keys", keys_); }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
