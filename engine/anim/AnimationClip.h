#pragma once
// A keyframed clip as plain data: each track drives one property of an object inside the
// animated tree, sampled with straight-line interpolation between keys.
//
//   { "name": "Fill", "length": 1,
//     "tracks": [ { "path": "Dirt", "property": "localScale",
//                   "keys": [ { "time": 0, "value": [1, 0, 1, 0] }, { "time": 1, "value": [1, 1, 1, 0] } ] },
//                 { "path": "Dirt", "property": "active", "keys": [ { "time": 0, "value": [1, 0, 0, 0] } ] } ] }
//
// Properties: "localPosition", "localScale", "localEulerAngles" (x, y, z of the value),
// "active" (value.x > 0.5), "enabled" (of the component named by `component`), and any
// reflected field of `component` by name ("color" takes all four values, a float or bool the
// first).

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/math/Vector4.h"

namespace engine {

struct AnimationKey {
    float time = 0.0f;
    Vector4 value;
    void Reflect(FieldVisitor& v) {
        v("time", time);
        v("value", value);
    }
};

struct AnimationTrack {
    std::string path;       // object inside the animated tree ("" = the animator's own object)
    std::string component;  // component type, for "enabled" and fields
    std::string property;
    std::vector<AnimationKey> keys;  // in increasing time
    void Reflect(FieldVisitor& v) {
        v("path", path);
        v("component", component);
        v("property", property);
        v("keys", keys);
    }
    // The value at `time`; the first and last keys hold outside the keyed range.
    Vector4 Sample(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    std::vector<AnimationTrack> tracks;
    void Reflect(FieldVisitor& v) {
        v("name", name);
        v("length", length);
        v("tracks", tracks);
    }
};

}  // namespace engine
