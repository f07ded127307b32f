#pragma once
// Turns the visible cell faces of one voxel chunk into mesh geometry, one triangle list per
// look. Faces of one look, direction and slice whose four corner shades are equal merge
// into larger rectangles (greedy, row by row), so a flat stretch of dirt is two triangles
// instead of two per cell; a face with uneven shading stays a quad of its own, split along
// its brighter diagonal. UVs run 0..w and 0..h across a rectangle, which repeats a texture
// exactly as one 0..1 quad per cell would.
//
// The mesh stays watertight: where another face's corner lies inside a rectangle's edge, the
// rectangle takes that point as a vertex too and is drawn as a fan around its centre, so no
// vertex sits in the middle of another triangle's edge (software rasterisers leave pinholes
// at such T-junctions). Faces of the neighbouring chunks are not known here, so along the
// chunk's border the cells merge only into strips that run along it and end where the faces
// change; the other side does the same, and each side asks the grid for the other's face
// keys to find where the neighbour's strips end.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/VectorInt.h"

namespace engine {

class VoxelChunkMesher {
public:
    // Geometry of one look.
    struct Part {
        std::vector<Vector3> v, n;
        std::vector<Vector2> uv;
        std::vector<Color> c;
        std::vector<uint32_t> t;
        int faces = 0;  // cell faces covered
    };

    // What the mesher asks of cells outside the chunk, in the chunk's local cell coordinates.
    struct Surroundings {
        std::function<bool(const Vector3Int&)> solid;
        // How a chunk meshes the face of a cell toward a direction: 0 no face, 1 a quad of its
        // own, otherwise a key that is equal for faces that may merge.
        std::function<uint32_t(const Vector3Int&, int)> faceKey;
    };
    static constexpr uint32_t kNoFace = 0, kSingleFace = 1;
    static uint32_t MergeKey(uint16_t look, int shade) { return ((uint32_t(look) << 2) | uint32_t(shade)) + 2; }

    // `size`: the chunk's cells along x, y and z.
    VoxelChunkMesher(const Vector3Int& size, Surroundings surroundings);

    // A visible face of local cell `cell` in direction 0..5 (+X, -X, +Y, -Y, +Z, -Z), with
    // the occlusion level (0 darkest .. 3 open) of its corners in the order (-u,-w), (+u,-w),
    // (+u,+w), (-u,+w), where u and w are the two axes after the face's own, cyclically.
    // A face may merge only when `mergeable` (its look repeats across whole cells).
    void Add(const Vector3Int& cell, int direction, uint16_t look, const int (&ao)[4], bool mergeable);

    // Emits every face added, the chunk's first cell being `firstCell` of a grid whose cell
    // (0, 0, 0) is centred at `origin`, and returns the geometry by look with its bounds.
    std::map<uint16_t, Part> Finish(const Vector3& origin, const Vector3Int& firstCell, Vector3& boundsMin,
                                    Vector3& boundsMax);

private:
    struct Rect {
        int direction;
        Vector3Int low;     // lattice corner with the least u and w, in the face's plane
        int width, height;  // along u and w
        uint16_t look;
        int ao[4];
    };
    size_t CellIndex(const Vector3Int& c) const {
        return (size_t(c.y) * size_.z + size_t(c.z)) * size_.x + size_t(c.x);
    }
    size_t LatticeIndex(const Vector3Int& p) const {
        return (size_t(p.y) * (size_.z + 1) + size_t(p.z)) * (size_.x + 1) + size_t(p.x);
    }
    bool InChunk(const Vector3Int& c) const {
        return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < size_.x && c.y < size_.y && c.z < size_.z;
    }
    void MergeSlices();
    void MarkCorners(const Rect& r);
    bool NeedsVertex(const Rect& r, const Vector3Int& p, int edgeAxis) const;

    Vector3Int size_;
    Surroundings surroundings_;
    std::vector<uint32_t> mergeKeys_;  // per direction and cell: kNoFace or a merge key
    std::vector<int> sliceFaces_;      // per direction and layer: faces that may merge
    std::vector<Rect> rects_;
    std::vector<uint8_t> corners_;  // lattice points that are some face's corner
};

}  // namespace engine
