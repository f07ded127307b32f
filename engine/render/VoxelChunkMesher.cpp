#include "engine/render/VoxelChunkMesher.h"

#include <algorithm>

namespace engine {

namespace {

constexpr Vector3Int kDirections[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr float kAoShade[4] = {0.58f, 0.72f, 0.86f, 1.0f};

Vector3 ToVector3(const Vector3Int& p) { return {float(p.x), float(p.y), float(p.z)}; }

}  // namespace

VoxelChunkMesher::VoxelChunkMesher(const Vector3Int& size)
    : size_(size),
      mergeKeys_(6 * size_t(size.x) * size_t(size.y) * size_t(size.z), 0),
      corners_(size_t(size.x + 1) * size_t(size.y + 1) * size_t(size.z + 1), 0) {}

void VoxelChunkMesher::Add(const Vector3Int& cell, int direction, uint16_t look, const int (&ao)[4], bool mergeable) {
    const int axis = direction / 2;
    if (mergeable && ao[0] == ao[1] && ao[0] == ao[2] && ao[0] == ao[3]) {
        const size_t cells = mergeKeys_.size() / 6;
        mergeKeys_[size_t(direction) * cells + CellIndex(cell)] = ((uint32_t(look) << 2) | uint32_t(ao[0])) + 1;
        return;
    }
    Vector3Int low = cell;
    if (direction % 2 == 0) low[axis] += 1;
    rects_.push_back({direction, low, 1, 1, look, {ao[0], ao[1], ao[2], ao[3]}});
}

// Greedy rectangles per slice: grow along u as far as the key repeats, then along w while
// the whole row below repeats it.
void VoxelChunkMesher::MergeSlices() {
    const size_t cells = mergeKeys_.size() / 6;
    for (int d = 0; d < 6; ++d) {
        const int a = d / 2, ua = (a + 1) % 3, wa = (a + 2) % 3;
        uint32_t* keys = mergeKeys_.data() + size_t(d) * cells;
        auto at = [&](int layer, int i, int j) -> uint32_t& {
            Vector3Int c;
            c[a] = layer;
            c[ua] = i;
            c[wa] = j;
            return keys[CellIndex(c)];
        };
        for (int layer = 0; layer < size_[a]; ++layer)
            for (int j = 0; j < size_[wa]; ++j)
                for (int i = 0; i < size_[ua]; ++i) {
                    const uint32_t key = at(layer, i, j);
                    if (key == 0) continue;
                    int w = 1;
                    while (i + w < size_[ua] && at(layer, i + w, j) == key) ++w;
                    int h = 1;
                    for (; j + h < size_[wa]; ++h) {
                        bool rowMatches = true;
                        for (int k = 0; k < w && rowMatches; ++k) rowMatches = at(layer, i + k, j + h) == key;
                        if (!rowMatches) break;
                    }
                    for (int jj = j; jj < j + h; ++jj)
                        for (int ii = i; ii < i + w; ++ii) at(layer, ii, jj) = 0;
                    Vector3Int low;
                    low[a] = layer + (d % 2 == 0 ? 1 : 0);
                    low[ua] = i;
                    low[wa] = j;
                    const int shade = int((key - 1) & 3);
                    rects_.push_back({d, low, w, h, uint16_t((key - 1) >> 2), {shade, shade, shade, shade}});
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

// Whether lattice point `p`, inside an edge running along `edgeAxis`, must be a vertex: it is
// another face's corner, or the edge lies on the chunk's border, where the neighbouring
// chunk's faces may have corners anywhere.
bool VoxelChunkMesher::NeedsVertex(const Vector3Int& p, int edgeAxis) const {
    if (corners_[LatticeIndex(p)]) return true;
    for (int b = 0; b < 3; ++b)
        if (b != edgeAxis && (p[b] == 0 || p[b] == size_[b])) return true;
    return false;
}

std::map<uint16_t, VoxelChunkMesher::Part> VoxelChunkMesher::Finish(const Vector3& corner0, Vector3& boundsMin,
                                                                    Vector3& boundsMax) {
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
            if (NeedsVertex(point(s, 0), ua)) add(s, 0);
        add(r.width, 0);
        for (int t = 1; t < r.height; ++t)
            if (NeedsVertex(point(r.width, t), wa)) add(r.width, t);
        add(r.width, r.height);
        for (int s = r.width - 1; s > 0; --s)
            if (NeedsVertex(point(s, r.height), ua)) add(s, r.height);
        add(0, r.height);
        for (int t = r.height - 1; t > 0; --t)
            if (NeedsVertex(point(0, t), wa)) add(0, t);

        const uint32_t base = uint32_t(part.v.size());
        for (size_t k = 0; k < boundary.size(); ++k) {
            const Vector3 p = corner0 + ToVector3(boundary[k]);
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
            Vector3Int twice = r.low * 2;
            twice[ua] += r.width;
            twice[wa] += r.height;
            part.v.push_back(corner0 + ToVector3(twice) * 0.5f);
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
