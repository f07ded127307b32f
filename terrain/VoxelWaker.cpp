/*
 * Swaps voxels between bytes in the field and live objects as bodies approach and leave. Step
 * turns each body's reach into cell ranges through CellRange, then calls Wake and Sleep, which do
 * the swapping. slot_ maps a voxel index to its entry in awake_, and that entry names the voxel in
 * turn, so the two must change together. While a voxel has an entry its byte in the field may be
 * out of date; FlagsOf picks the right source.
 */
#include "terrain/VoxelWaker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

// slot_ is sized only here, so the field must already have its final size. The size is read from
// grid_ because the parameter has been moved from.
VoxelWaker::VoxelWaker(Grid grid) : grid_(std::move(grid)) { slot_.assign(size_t(grid_.field->size()), -1); }

Vector3Int VoxelWaker::CellOf(int index) const {
    int k = 0, j = 0, i = 0;
    grid_.field->Coords(index, k, j, i);
    // Layers count downwards, so y is negative: k = 2, j = 1, i = 3 gives cell (3, -1, 2). Callers
    // get the layer back as -cell.y.
    return {i, -j, k};
}

void VoxelWaker::ShowDormant() {
    const VoxelField& field = *grid_.field;
    for (int n = 0; n < field.size(); ++n) {
        // Voxels with an entry are skipped, since their own renderer draws them.
        if (slot_[size_t(n)] >= 0 || !VoxelField::Shows(field.flags(n))) continue;
        const Vector3Int cell = CellOf(n);
        // Indexed without a bounds check, so looks needs an entry for each depth layer.
        grid_.cells->SetCell(cell, grid_.looks[size_t(-cell.y)]);
    }
}

TerrainVoxel* VoxelWaker::Awake(int index) const {
    const int32_t slot = slot_[size_t(index)];
    // Also null when the entry is still there but its object has gone.
    return slot < 0 ? nullptr : awake_[size_t(slot)].voxel.Get();
}

uint8_t VoxelWaker::FlagsOf(int index) const {
    const int32_t slot = slot_[size_t(index)];
    if (slot < 0) return grid_.field->flags(index);
    const TerrainVoxel* voxel = awake_[size_t(slot)].voxel.Get();
    // Such a voxel reads as dug and hidden, with its other flags as the field last had them: 4
    // (visible) becomes 1 (dug).
    if (!voxel || voxel->gameObject()->IsDestroyed())
        return uint8_t((grid_.field->flags(index) | VoxelField::kDug) & ~VoxelField::kVisible);
    return VoxelField::FlagsOf(*voxel);
}

TerrainVoxel* VoxelWaker::Wake(int index) {
    if (TerrainVoxel* awake = Awake(index)) return awake;
    // Sleep also drops the stale entry, so the push below cannot leave two entries for one voxel.
    if (slot_[size_t(index)] >= 0) Sleep(index);  // its object went: the field says dug
    int k = 0, j = 0, i = 0;
    grid_.field->Coords(index, k, j, i);
    GameObject* object = grid_.blueprint->Make(grid_.origin, {float(i), -float(j), float(k)}, Vector3::One());
    TerrainVoxel* voxel = object ? object->GetComponent<TerrainVoxel>() : nullptr;
    if (!voxel) {
        // Nothing has been recorded yet, so the voxel stays dormant and its plain cell stays
        // drawn.
        if (object) DestroyImmediate(object);
        return nullptr;
    }
    voxel->x = k;
    voxel->y = j;
    voxel->z = i;
    voxel->myIndex = index;
    voxel->fieldBacked = true;
    MeshRenderer* renderer = voxel->mainRenderer ? voxel->mainRenderer.Get() : object->GetComponent<MeshRenderer>();
    if (renderer) {
        renderer->SetVoxel(true);
        if (size_t(j) < grid_.looks.size() && grid_.looks[size_t(j)])
            renderer->SetSharedMaterial(grid_.looks[size_t(j)]);
    }
    VoxelField::Apply(grid_.field->flags(index), *voxel);
    grid_.cells->ClearCell(CellOf(index));  // the renderer holds it from now
    // Taken before the push, when the size equals the new entry's place.
    slot_[size_t(index)] = int32_t(awake_.size());
    awake_.push_back({index, Ref<TerrainVoxel>(voxel)});
    return voxel;
}

void VoxelWaker::Sleep(int index) {
    const int32_t slot = slot_[size_t(index)];
    if (slot < 0) return;
    // Read while the entry and object still exist, because the newest state is on the object.
    const uint8_t flags = FlagsOf(index);
    grid_.field->SetFlags(index, flags);
    const Vector3Int cell = CellOf(index);
    // The cell first: the renderer leaving hands it straight to the plain cell.
    if (VoxelField::Shows(flags))
        grid_.cells->SetCell(cell, grid_.looks[size_t(-cell.y)]);
    else
        grid_.cells->ClearCell(cell);
    if (TerrainVoxel* voxel = awake_[size_t(slot)].voxel.Get(); voxel && !voxel->gameObject()->IsDestroyed())
        DestroyImmediate(voxel->gameObject());
    slot_[size_t(index)] = -1;
    // The last entry fills the gap, so removal moves one entry at most. With 5 entries and slot 1,
    // entry 4 moves to 1 and its voxel's slot_ becomes 1.
    if (size_t(slot) + 1 != awake_.size()) {
        awake_[size_t(slot)] = awake_.back();
        slot_[size_t(awake_[size_t(slot)].index)] = slot;
    }
    awake_.pop_back();
}

bool VoxelWaker::CellRange(const Bounds& box, float margin, Range& range) const {
    // The box's corners in the origin's space (it may be turned or scaled).
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = lo * -1.0f;
    // The margin is added in world space, before the corners are transformed.
    const Vector3 mn = box.Min() - Vector3(margin, margin, margin), mx = box.Max() + Vector3(margin, margin, margin);
    for (int c = 0; c < 8; ++c) {
        const Vector3 corner((c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z);
        const Vector3 p = grid_.origin->InverseTransformPoint(corner);
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    // Voxel (k, j, i) spans x i ± 0.5, y -j ± 0.5, z k ± 0.5.
    const VoxelField& f = *grid_.field;
    const int counts[3] = {f.longCount(), f.deep(), f.wide()};
    // Ordered as length, depth, width. Depth is -y, so the ends swap: y from -2.2 to -0.9 becomes
    // 0.9 to 2.2.
    const float from[3] = {lo.x, -hi.y, lo.z}, to[3] = {hi.x, -lo.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        // For 0.9 to 2.2 this gives ceil(0.4) = 1 and floor(2.7) = 2, so layers 1 and 2. Clamping
        // to the grid leaves min above max when the box lies wholly outside on this axis.
        range.min[a] = std::max(0, int(std::ceil(from[a] - 0.5f)));
        range.max[a] = std::min(counts[a] - 1, int(std::floor(to[a] + 0.5f)));
        if (range.min[a] > range.max[a]) return false;
    }
    return true;
}

void VoxelWaker::Step(const std::vector<BodyReach>& reach, float dt) {
    const Vector3 origin = grid_.origin->position();
    // The first step has no earlier position to compare with, so it counts as no travel.
    const float gridTravel = originKnown_ ? (origin - lastOrigin_).Magnitude() : 0.0f;
    lastOrigin_ = origin;
    originKnown_ = true;
    const VoxelField& field = *grid_.field;
    keep_.clear();
    for (const BodyReach& body : reach) {
        // Spin adds at most the angular speed times the distance from the box's centre to a
        // corner.
        const float speed =
            body.velocity.Magnitude() + body.angularVelocity.Magnitude() * body.bounds.extents.Magnitude();
        // At speed 5 with dt 0.02 and a still grid, this is 1.25 + 2 × 0.1 = 1.45.
        const float wake = kWakeMargin + 2.0f * (speed * dt + gridTravel);
        Range range;
        // Recorded before the narrower test, which may miss the grid while this one still reaches
        // it. The gap between the two keeps a voxel at the edge from waking and sleeping in turn.
        if (CellRange(body.bounds, wake + kSleepExtra, range)) keep_.push_back(range);
        if (!CellRange(body.bounds, wake, range)) continue;
        for (int i = range.min[0]; i <= range.max[0]; ++i)
            for (int j = range.min[1]; j <= range.max[1]; ++j)
                for (int k = range.min[2]; k <= range.max[2]; ++k) {
                    const int index = field.IndexOf(k, j, i);
                    if (slot_[size_t(index)] < 0 && !(field.flags(index) & VoxelField::kDug)) Wake(index);
                }
    }
    // From the back: a voxel put to sleep takes the last entry's place, which was looked at.
    for (size_t n = awake_.size(); n-- > 0;) {
        const int index = awake_[n].index;
        int k = 0, j = 0, i = 0;
        field.Coords(index, k, j, i);
        // With no body near, keep_ is empty and every awake voxel goes to sleep.
        const bool kept = std::any_of(keep_.begin(), keep_.end(), [&](const Range& r) { return r.Contains(i, j, k); });
        if (!kept) Sleep(index);
    }
}
