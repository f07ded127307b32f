// Which opaque objects are drawn before the voxel ground. Software GL pays for every lit
// fragment that passes the depth test, so an object in front of the ground is best drawn
// before it (the ground behind it is then rejected unshaded), and ground under or behind the
// voxels after them (the voxels reject it).
#pragma once

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct DrawOrderView {
    Vector3 eye;
    Vector3 forward;  // unit length
    bool orthographic = false;
};

// True if `object` is better drawn before the voxel chunk whose box is `chunk`: the chunk
// cannot hide it, or the object stands among its voxels without reaching past them.
bool DrawBeforeChunk(const Bounds& object, const Bounds& chunk, const DrawOrderView& view);

// How near the box comes to the eye, for drawing front to back: the squared distance (0 with
// the eye inside), or the nearest depth along an orthographic view.
float NearDistance(const Bounds& box, const DrawOrderView& view);

}  // namespace engine
