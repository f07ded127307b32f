/*
 * Turns a track's keys into the value at a given time by blending the two keys around it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

Vector4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vector4();
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The early returns leave `time` strictly between the first and last keys, so both `next` and
    // `next - 1` exist.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& key) { return t < key.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    const float span = b.time - a.time;
    // Keys at 0 and 2 sampled at 0.5 give f = 0.25.
    const float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    return Vector4(a.value.x + (b.value.x - a.value.x) * f, a.value.y + (b.value.y - a.value.y) * f,
                   a.value.z + (b.value.z - a.value.z) * f, a.value.w + (b.value.w - a.value.w) * f);
}

}  // namespace engine
