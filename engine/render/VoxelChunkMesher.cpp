#include "engine/render/VoxelChunkMesher.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr Vector3Int kDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr float kAoShade[4] = {0.58f, 0.72f, 0.86f, 1.0f};

Vector3 ToVector3(const Vector3Int& p) { return {float(p.x), float(p.y), float(p.z)}; }

}  // namespace

VoxelChunkMesher::VoxelChunkMesher(const Vector3Int& size, Surroundings surroundings)
    : size_(size),
      surroundings_(std::move(surroundings)),
      mergeKeys_(6 * size_t(size.x) * size_t(size.y) * size_t(size.z), kNoFace),
      sliceFaces_(6 * size_t(std::max({size.x, size.y, size.z})), 0),
      corners_(size_t(size.x + 1) * size_t(size.y + 1) * size_t(size.z + 1), 0) {}

void VoxelChunkMesher::Add(const Vector3Int& cell, int direction, uint16_t look, const int (&ao)[4], bool mergeable) {
    const int axis = direction / 2;
    if (mergeable && ao[0] == ao[1] && ao[0] == ao[2] && ao[0] == ao[3]) {
        const size_t cells = mergeKeys_.size() / 6;
        mergeKeys_[size_t(direction) * cells + CellIndex(cell)] = MergeKey(look, ao[0]);
        ++sliceFaces_[size_t(direction) * size_t(std::max({size_.x, size_.y, size_.z})) + size_t(cell[axis])];
        return;
    }
    Vector3Int low = cell;
    if (direction % 2 == 0) low[axis] += 1;
    rects_.push_back({direction, low, 1, 1, look, {ao[0], ao[1], ao[2], ao[3]}});
}

// Rectangles per slice. The cells along the slice's border merge only into strips along it
// (the rows at the two ends of w whole, the columns at the ends of u between them), so that
// a strip ends only where the faces change; the cells inside grow greedily: along u as far as
// the key repeats, then along w while the whole next row repeats it.
void VoxelChunkMesher::MergeSlices() {
    const size_t cells = mergeKeys_.size() / 6;
    const size_t stride[3] = {1, size_t(size_.x) * size_t(size_.z), size_t(size_.x)};  // CellIndex's
    const size_t maxLayers = size_t(std::max({size_.x, size_.y, size_.z}));
    for (int d = 0; d < 6; ++d) {
        const int a = d / 2, ua = (a + 1) % 3, wa = (a + 2) % 3;
        const int width = size_[ua], height = size_[wa];
        for (int layer = 0; layer < size_[a]; ++layer) {
            if (sliceFaces_[size_t(d) * maxLayers + size_t(layer)] == 0) continue;
            uint32_t* keys = mergeKeys_.data() + size_t(d) * cells + size_t(layer) * stride[a];
            auto at = [&](int i, int j) -> uint32_t& { return keys[size_t(i) * stride[ua] + size_t(j) * stride[wa]]; };
            auto emit = [&](int i, int j, int w, int h, uint32_t key) {
                for (int jj = j; jj < j + h; ++jj)
                    for (int ii = i; ii < i + w; ++ii) at(ii, jj) = kNoFace;
                Vector3Int low;
                low[a] = layer + (d % 2 == 0 ? 1 : 0);
                low[ua] = i;
                low[wa] = j;
                const int shade = int((key - 2) & 3);
                rects_.push_back({d, low, w, h, uint16_t((key - 2) >> 2), {shade, shade, shade, shade}});
            };
            // Border rows along u, then border columns along w.
            for (int j : {0, height - 1})
                for (int i = 0; i < width; ++i) {
                    const uint32_t key = at(i, j);
                    if (key == kNoFace) continue;
                    int w = 1;
                    while (i + w < width && at(i + w, j) == key) ++w;
                    emit(i, j, w, 1, key);
                }
            for (int i : {0, width - 1})
                for (int j = 1; j < height - 1; ++j) {
                    const uint32_t key = at(i, j);
                    if (key == kNoFace) continue;
                    int h = 1;
                    while (j + h < height - 1 && at(i, j + h) == key) ++h;
                    emit(i, j, 1, h, key);
                }
            for (int j = 1; j < height - 1; ++j)
                for (int i = 1; i < width - 1; ++i) {
                    const uint32_t key = at(i, j);
                    if (key == kNoFace) continue;
                    int w = 1;
                    while (i + w < width - 1 && at(i + w, j) == key) ++w;
                    int h = 1;
                    for (; j + h < height - 1; ++h) {
                        bool rowMatches = true;
                        for (int k = 0; k < w && rowMatches; ++k) rowMatches = at(i + k, j + h) == key;
                        if (!rowMatches) break;
                    }
                    emit(i, j, w, h, key);
                }
        }
    }
}

void VoxelChunkMesher::MarkCorners(const Rect& r) {
    const int a = r.direction / 2, ua = (a + 1) % 3, wa = (a + 2) % 3;
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t) {
            Vector3Int p = r.low;
            p[ua] += s * r.width;
            p[wa] += t * r.height;
            corners_[LatticeIndex(p)] = 1;
        }
}

// Whether lattice point `p`, inside an edge of `r` running along `edgeAxis`, must be a vertex
// of it: some face has a corner there. Faces of this chunk have marked theirs. A face of
// another chunk with a corner at p belongs to a solid cell touching p: in front of r's plane
// any such cell counts; behind it, only the neighbour's border strips can reach p, and they
// end where their face keys change or one cell from the chunk's corner.
bool VoxelChunkMesher::NeedsVertex(const Rect& r, const Vector3Int& p, int edgeAxis) const {
    if (corners_[LatticeIndex(p)]) return true;
    const int a = r.direction / 2, across = 3 - a - edgeAxis;
    // Away from the chunk's sides every cell touching p is this chunk's, whose corners are marked.
    if (p[a] >= 1 && p[a] < size_[a] && p[across] >= 1 && p[across] < size_[across]) return false;
    const bool positive = r.direction % 2 == 0;
    const int front = positive ? p[a] : p[a] - 1, back = positive ? p[a] - 1 : p[a];
    for (int side = 0; side < 2; ++side)
        for (int b = p[across] - 1; b <= p[across]; ++b) {
            Vector3Int c0;
            c0[a] = side == 0 ? front : back;
            c0[across] = b;
            c0[edgeAxis] = p[edgeAxis] - 1;
            Vector3Int c1 = c0;
            c1[edgeAxis] += 1;
            if (InChunk(c0) && InChunk(c1)) continue;
            const bool solid0 = surroundings_.solid(c0), solid1 = surroundings_.solid(c1);
            if (!solid0 && !solid1) continue;
            if (side == 0) return true;
            if (p[edgeAxis] == 1 || p[edgeAxis] == size_[edgeAxis] - 1) return true;
            const uint32_t k0 = surroundings_.faceKey(c0, r.direction), k1 = surroundings_.faceKey(c1, r.direction);
            if (k0 != k1 || k0 == kSingleFace) return true;
        }
    return false;
}

std::map<uint16_t, VoxelChunkMesher::Part> VoxelChunkMesher::Finish(const Vector3& origin, const Vector3Int& firstCell,
                                                                    Vector3& boundsMin, Vector3& boundsMax) {
    // Every chunk computes a shared corner the same way, from its whole-cell coordinate, so
    // neighbouring chunks' vertices match to the bit.
    auto place = [&](const Vector3Int& lattice) {
        return origin + ToVector3(firstCell + lattice) - Vector3(0.5f, 0.5f, 0.5f);
    };
    MergeSlices();
    for (const Rect& r : rects_) MarkCorners(r);

    std::map<uint16_t, Part> parts;
    std::vector<Vector3Int> boundary;
    std::vector<Vector2> boundaryUv;
    for (const Rect& r : rects_) {
        Part& part = parts[r.look];
        part.faces += r.width * r.height;
        const int a = r.direction / 2, ua = (a + 1) % 3, wa = (a + 2) % 3;
        const Vector3 normal = ToVector3(kDirections[r.direction]);

        // The outline, corners in the order (-u,-w), (+u,-w), (+u,+w), (-u,+w), with the points
        // other faces need in between.
        boundary.clear();
        boundaryUv.clear();
        auto point = [&](int s, int t) {
            Vector3Int p = r.low;
            p[ua] += s;
            p[wa] += t;
            return p;
        };
        auto add = [&](int s, int t) {
            boundary.push_back(point(s, t));
            boundaryUv.push_back({float(s), float(t)});
        };
        add(0, 0);
        for (int s = 1; s < r.width; ++s)
            if (NeedsVertex(r, point(s, 0), ua)) add(s, 0);
        add(r.width, 0);
        for (int t = 1; t < r.height; ++t)
            if (NeedsVertex(r, point(r.width, t), wa)) add(r.width, t);
        add(r.width, r.height);
        for (int s = r.width - 1; s > 0; --s)
            if (NeedsVertex(r, point(s, r.height), ua)) add(s, r.height);
        add(0, r.height);
        for (int t = r.height - 1; t > 0; --t)
            if (NeedsVertex(r, point(0, t), wa)) add(0, t);

        const uint32_t base = uint32_t(part.v.size());
        for (size_t k = 0; k < boundary.size(); ++k) {
            const Vector3 p = place(boundary[k]);
            part.v.push_back(p);
            part.n.push_back(normal);
            part.uv.push_back(boundaryUv[k]);
            boundsMin = Vector3::Min(boundsMin, p);
            boundsMax = Vector3::Max(boundsMax, p);
        }
        if (boundary.size() == 4) {
            for (int k = 0; k < 4; ++k) {
                const float shade = kAoShade[r.ao[k]];
                part.c.push_back({shade, shade, shade, 1.0f});
            }
        } else {
            const float shade = kAoShade[r.ao[0]];  // only evenly shaded faces merge
            part.c.resize(part.v.size(), {shade, shade, shade, 1.0f});
        }
        // Engine meshes wind clockwise seen from the front; the outline's turn decides it for
        // every triangle below.
        const Vector3 c0 = ToVector3(point(0, 0)), c1 = ToVector3(point(r.width, 0)),
                      c2 = ToVector3(point(r.width, r.height));
        const bool reverse = Vector3::Dot(Vector3::Cross(c1 - c0, c2 - c0), normal) < 0.0f;
        auto triangle = [&](uint32_t i, uint32_t j, uint32_t k) {
            if (reverse) std::swap(j, k);
            part.t.insert(part.t.end(), {i, j, k});
        };
        if (boundary.size() == 4) {
            // Split along the brighter diagonal so the shading interpolates evenly.
            if (r.ao[0] + r.ao[2] < r.ao[1] + r.ao[3]) {
                triangle(base + 1, base + 2, base + 3);
                triangle(base + 1, base + 3, base);
            } else {
                triangle(base, base + 1, base + 2);
                triangle(base, base + 2, base + 3);
            }
        } else {
            // A fan around the centre takes in every point on the outline.
            const uint32_t centre = uint32_t(part.v.size());
            Vector3 middle = place(r.low);
            middle[ua] += 0.5f * float(r.width);
            middle[wa] += 0.5f * float(r.height);
            part.v.push_back(middle);
            part.n.push_back(normal);
            part.uv.push_back({0.5f * float(r.width), 0.5f * float(r.height)});
            part.c.push_back(part.c.back());
            const uint32_t count = uint32_t(boundary.size());
            for (uint32_t k = 0; k < count; ++k) triangle(centre, base + k, base + (k + 1) % count);
        }
    }
    return parts;
}

}  // namespace engine
