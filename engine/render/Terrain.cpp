/*
 * Keeps a square grid of heights and layer weights and turns it into a mesh on demand. Edits write
 * to the arrays and set a dirty flag; mesh() rebuilds everything when it finds the flag set, so
 * many edits cost one rebuild. Both arrays are stored row by row along z and must match the
 * resolution, which Normalize restores after loading or resizing. Height queries read the grid
 * directly and do not need the mesh.
 */
#include "engine/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void Terrain::Reflect(FieldVisitor& v) {
    v("resolution", resolution_);
    v("size", size_);
    v("heights", heights_);
    v("weights", weights_);
    v("layers", layers);
    if (v.IsLoading()) dirty_ = true;
}

void Terrain::Awake() { Normalize(); }
void Terrain::OnEnable() { RenderRegistry::Get().terrains.Add(this); }
void Terrain::OnDisable() { RenderRegistry::Get().terrains.Remove(this); }
Terrain::~Terrain() { RenderRegistry::Get().terrains.Remove(this); }

// Brings loaded or resized arrays to the sizes the resolution calls for.
void Terrain::Normalize() {
    // At least two points a side, because the grid spacing divides by resolution - 1.
    resolution_ = std::clamp(resolution_, 2, 4097);
    const size_t points = size_t(resolution_) * size_t(resolution_);
    // An array of the wrong length is reset whole, not resampled. A resolution of 33 needs 1089
    // heights and 4356 weights.
    if (heights_.size() != points) heights_.assign(points, 0.0f);
    if (weights_.size() != points * kMaxLayers) {
        weights_.assign(points * kMaxLayers, 0.0f);
        // Layer 0 gets full weight at each point, the first of its four entries.
        for (size_t i = 0; i < points; ++i) weights_[i * kMaxLayers] = 1.0f;
    }
    dirty_ = true;
}

void Terrain::SetResolution(int resolution) {
    resolution_ = resolution;
    // Emptied so that Normalize refills both arrays even when the resolution is unchanged.
    heights_.clear();
    weights_.clear();
    Normalize();
}

void Terrain::SetSize(const Vector3& size) {
    size_ = size;
    dirty_ = true;
}

float Terrain::GetHeight(int x, int z) const { return Inside(x, z) ? heights_[Index(x, z)] : 0.0f; }

void Terrain::SetHeight(int x, int z, float height) {
    if (!Inside(x, z)) return;
    heights_[Index(x, z)] = height;
    dirty_ = true;
}

void Terrain::SetHeights(int xBase, int zBase, int width, const std::vector<float>& values) {
    if (width <= 0) return;
    for (size_t i = 0; i < values.size(); ++i) {
        // With a width of 3, value 5 lands at xBase + 2, zBase + 1. Points off the grid are
        // skipped, so a block may hang over an edge.
        const int x = xBase + int(i % size_t(width)), z = zBase + int(i / size_t(width));
        if (Inside(x, z)) heights_[Index(x, z)] = values[i];
    }
    dirty_ = true;
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const Vector3 local = transform()->InverseTransformPoint(worldPosition);
    const float step = 1.0f / float(resolution_ - 1);
    // Position in grid units, held to the terrain's extent: at resolution 33 and size 100, a local
    // x of 50 gives 16. Positions outside take the height of the nearest edge.
    const float gx = std::clamp(local.x / std::max(size_.x, 1e-6f), 0.0f, 1.0f) / step;
    const float gz = std::clamp(local.z / std::max(size_.z, 1e-6f), 0.0f, 1.0f) / step;
    // The far edge belongs to the last cell: 32 becomes cell 31 with a fraction of 1, so the
    // neighbour at x0 + 1 stays on the grid.
    const int x0 = std::min(int(gx), resolution_ - 2), z0 = std::min(int(gz), resolution_ - 2);
    const float fx = gx - float(x0), fz = gz - float(z0);
    const float h = (GetHeight(x0, z0) * (1 - fx) + GetHeight(x0 + 1, z0) * fx) * (1 - fz) +
                    (GetHeight(x0, z0 + 1) * (1 - fx) + GetHeight(x0 + 1, z0 + 1) * fx) * fz;
    return transform()->TransformPoint({local.x, h * size_.y, local.z}).y;
}

float Terrain::GetWeight(int x, int z, int layer) const {
    if (!Inside(x, z) || layer < 0 || layer >= kMaxLayers) return 0.0f;
    return weights_[Index(x, z) * kMaxLayers + size_t(layer)];
}

void Terrain::SetWeight(int x, int z, int layer, float weight) {
    if (!Inside(x, z) || layer < 0 || layer >= kMaxLayers) return;
    // Negative weights become 0; the sum is not forced to 1 here, since mesh() divides by it.
    weights_[Index(x, z) * kMaxLayers + size_t(layer)] = std::max(0.0f, weight);
    dirty_ = true;
}

void Terrain::SetWeights(int x, int z, const std::vector<float>& perLayer) {
    if (!Inside(x, z)) return;
    for (int layer = 0; layer < kMaxLayers; ++layer)
        weights_[Index(x, z) * kMaxLayers + size_t(layer)] =
            layer < int(perLayer.size()) ? std::max(0.0f, perLayer[size_t(layer)]) : 0.0f;
    dirty_ = true;
}

const std::shared_ptr<Mesh>& Terrain::mesh() {
    if (!dirty_ && mesh_) return mesh_;
    if (heights_.size() != size_t(resolution_) * size_t(resolution_)) Normalize();
    // Cleared after Normalize, which sets the flag itself.
    dirty_ = false;
    ++buildCount_;
    const int n = resolution_;
    const float dx = size_.x / float(n - 1), dz = size_.z / float(n - 1);
    std::vector<Vector3> v, normals;
    std::vector<Vector2> uv;
    std::vector<Color> weights;
    v.reserve(size_t(n) * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            v.push_back({float(x) * dx, GetHeight(x, z) * size_.y, float(z) * dz});
            // Slope from the neighbours (clamped at the edges).
            const float hl = GetHeight(std::max(x - 1, 0), z), hr = GetHeight(std::min(x + 1, n - 1), z);
            const float hd = GetHeight(x, std::max(z - 1, 0)), hu = GetHeight(x, std::min(z + 1, n - 1));
            // Rise over run: two spacings inside the grid, one at an edge where a neighbour is
            // clamped to the point itself.
            const float sx = (hr - hl) * size_.y / (dx * float(std::min(x + 1, n - 1) - std::max(x - 1, 0)));
            const float sz = (hu - hd) * size_.y / (dz * float(std::min(z + 1, n - 1) - std::max(z - 1, 0)));
            normals.push_back(Vector3(-sx, 1.0f, -sz).Normalized());
            uv.push_back({float(x) * dx, float(z) * dz});  // metres: the shader divides by each layer's tile size
            const size_t w = Index(x, z) * kMaxLayers;
            // The four layer weights travel in the vertex colour's four channels, so kMaxLayers
            // must stay 4 for this to hold.
            Color c{weights_[w], weights_[w + 1], weights_[w + 2], weights_[w + 3]};
            const float sum = c.r + c.g + c.b + c.a;
            // Weights of 1, 1, 0, 0 become 0.5, 0.5, 0, 0; a point with no weight falls back to
            // layer 0 instead of dividing by zero.
            weights.push_back(sum > 1e-6f ? c / sum : Color(1, 0, 0, 0));
        }
    std::vector<uint32_t> t;
    // Two triangles for each cell, one cell fewer than points along each side.
    t.reserve(size_t(n - 1) * size_t(n - 1) * 6);
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const uint32_t i = uint32_t(z * n + x), up = i + uint32_t(n);
            // Clockwise seen from above (+Y) in the left-handed frame.
            t.insert(t.end(), {i, up, up + 1, i, up + 1, i + 1});
        }
    // The same Mesh object is refilled on each rebuild, so pointers handed out earlier see the new
    // surface.
    if (!mesh_) mesh_ = std::make_shared<Mesh>("Terrain");
    mesh_->SetVertices(std::move(v));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetUVs(std::move(uv));
    mesh_->SetColors(std::move(weights));
    mesh_->SetTriangles(std::move(t));
    return mesh_;
}

}  // namespace engine
