#include "engine/render/DrawOrder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTouching = 1e-3f;  // boxes this far into each other still count as apart (shared faces)

float Reach(const Bounds& box, const Vector3& forward) {
    const Vector3 e = box.extents;
    return std::abs(e.x * forward.x) + std::abs(e.y * forward.y) + std::abs(e.z * forward.z);
}

// The farthest any point of the box lies from the eye (along the view for an orthographic one).
float FarDistance(const Bounds& box, const DrawOrderView& view) {
    if (view.orthographic) return Vector3::Dot(box.center - view.eye, view.forward) + Reach(box, view.forward);
    return std::sqrt(box.SqrFarthestDistance(view.eye));
}

}  // namespace

float NearDistance(const Bounds& box, const DrawOrderView& view) {
    if (view.orthographic) return Vector3::Dot(box.center - view.eye, view.forward) - Reach(box, view.forward);
    return box.SqrDistance(view.eye);
}

// Two boxes apart along an axis have a plane between them. A sight line from the eye to a
// point of the object never crosses that plane when the eye is on the object's side, so the
// chunk cannot hide any of it: drawn first, it only saves shading. With the eye on the chunk's
// side (ground under or behind the object) the chunk may hide it: drawn after. Boxes that
// overlap leave it open; an object among the voxels is mostly one standing on or dug into
// them (the dozer in its cut, a mound of dirt), while ground the voxels are sunk into reaches
// past them, so the object goes first unless it reaches farther from the eye than the chunk.
bool DrawBeforeChunk(const Bounds& object, const Bounds& chunk, const DrawOrderView& view) {
    const Vector3 omn = object.Min(), omx = object.Max(), cmn = chunk.Min(), cmx = chunk.Max();
    bool apart = false;
    for (int i = 0; i < 3; ++i) {
        const float eye = view.eye[i], dir = view.forward[i];
        if (omx[i] <= cmn[i] + kTouching) {  // the object on the low side
            apart = true;
            if (view.orthographic ? dir >= 0.0f : eye <= cmn[i]) return true;
        } else if (omn[i] >= cmx[i] - kTouching) {  // the object on the high side
            apart = true;
            if (view.orthographic ? dir <= 0.0f : eye >= cmx[i]) return true;
        }
    }
    if (apart) return false;
    return FarDistance(object, view) <= FarDistance(chunk, view);
}

}  // namespace engine
