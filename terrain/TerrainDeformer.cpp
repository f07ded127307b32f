/*
 * Lowers terrain heights around a world point and paints the spot with one texture layer.
 * DestroyTerrain runs both steps; each turns the point into map samples, clips its square block to
 * the map and skips writes that would change nothing. Both go through EnsureTerrain, so a crater
 * may come before Start. Changed heights set colliderStale_, and the next FixedUpdate copies the
 * whole height grid to the collider once, however many craters came in between. In development
 * builds Start saves heights and weights, and OnDestroy writes them back.
 */
#include "terrain/TerrainDeformer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/TerrainCollider.h"

using namespace engine;

namespace {

// The part of a block [x0, x0 + w) × [z0, z0 + l) that lies on a map of n × n samples.
struct Span {
    int xBegin, xEnd, zBegin, zEnd;
    bool Empty() const { return xBegin >= xEnd || zBegin >= zEnd; }
};

// Ends are exclusive. With n = 100, x0 = -3 and w = 10 give 0 to 7; a block wholly off the map, or
// one of zero width, comes out with begin >= end, which Empty reports.
Span Clip(int x0, int z0, int w, int l, int n) {
    return {std::max(x0, 0), std::min(x0 + w, n), std::max(z0, 0), std::min(z0 + l, n)};
}

}  // namespace

// The other public fields are filled in at run time by EnsureTerrain and Start.
void TerrainDeformer::Reflect(FieldVisitor& v) { v("terrainDeformationTextureNum", terrainDeformationTextureNum); }

void TerrainDeformer::Start() {
    if (!EnsureTerrain()) return;
    // A terrain collider on the object takes its heights from the terrain (scene files hold
    // the heights once, on the terrain).
    colliderStale_ = true;
    if (!kDevelopmentBuild) return;
    Terrain& t = *terr;
    const int n = t.resolution();
    heightMapBackup.assign(size_t(n), std::vector<float>(size_t(n)));
    alphaMapBackup.assign(size_t(n),
                          std::vector<std::vector<float>>(size_t(n), std::vector<float>(size_t(numOfAlphaLayers))));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            heightMapBackup[size_t(z)][size_t(x)] = t.GetHeight(x, z);
            for (int layer = 0; layer < numOfAlphaLayers; ++layer)
                alphaMapBackup[size_t(z)][size_t(x)][size_t(layer)] = t.GetWeight(x, z, layer);
        }
}

// Runs at the start of each crater call as well as in Start, so the sizes follow the terrain's
// current resolution. A missing terrain is logged once, then fails silently.
bool TerrainDeformer::EnsureTerrain() {
    if (!terr) terr = GetComponent<Terrain>();
    if (!terr) {
        if (!loggedMissing_)
            Log::Error("TerrainDeformer on '{}': no Terrain on the object; no craters", gameObject()->name());
        loggedMissing_ = true;
        return false;
    }
    // The engine keeps one weight per layer at every height sample.
    hmWidth = hmHeight = alphaMapWidth = alphaMapHeight = terr->resolution();
    // A terrain without layers still counts as having one, so the weight arrays sized from this
    // are never empty.
    numOfAlphaLayers = std::clamp(int(terr->layers.size()), 1, Terrain::kMaxLayers);
    return true;
}

// Development builds put the terrain back as it was at start, so that test digging leaves
// no trace once the scene goes.
void TerrainDeformer::OnDestroy() {
    if (kDevelopmentBuild) RestoreBackups();
}

void TerrainDeformer::RestoreBackups() {
    Terrain* t = terr.Get();
    // The backup is empty when Start found no terrain, and the terrain may be gone before this
    // component is.
    if (!t || heightMapBackup.empty()) return;
    // The smaller of the two resolutions keeps both the terrain and the backup within bounds if
    // the terrain was resized since Start.
    const int n = std::min(t->resolution(), int(heightMapBackup.size()));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n && x < int(heightMapBackup[size_t(z)].size()); ++x) {
            t->SetHeight(x, z, heightMapBackup[size_t(z)][size_t(x)]);
            if (size_t(z) < alphaMapBackup.size() && size_t(x) < alphaMapBackup[size_t(z)].size())
                t->SetWeights(x, z, alphaMapBackup[size_t(z)][size_t(x)]);
        }
}

void TerrainDeformer::FixedUpdate() {
    if (!colliderStale_) return;
    // Cleared before the lookups, so an object without a collider does not search for one again on
    // every physics step.
    colliderStale_ = false;
    Terrain* t = terr.Get();
    auto* collider = GetComponent<TerrainCollider>();
    if (!t || !collider) return;
    const int n = t->resolution();
    std::vector<float> heights(size_t(n) * size_t(n));
    // Row by row along z: with n = 513, sample x = 2, z = 1 lands at 515.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) heights[size_t(z) * size_t(n) + size_t(x)] = t->GetHeight(x, z);
    collider->SetSize(t->size());
    collider->SetHeights(n, n, std::move(heights));
}

void TerrainDeformer::DestroyTerrain(const Vector3& pos, float craterSizeInMeters, float depthToDestroy,
                                     float textureSize) {
    DeformTerrain(pos, craterSizeInMeters, depthToDestroy);
    // textureSize scales the crater's diameter: a 4 m crater with 1.25 is painted 5 m across.
    TextureDeformation(pos, craterSizeInMeters * textureSize);
}

void TerrainDeformer::DeformTerrain(const Vector3& pos, float craterSizeInMeters, float deformAmount) {
    if (!EnsureTerrain()) return;
    Terrain& t = *terr;
    const Vector3 size = t.size();
    // The sizes are divisors below and in the position helpers.
    if (size.x <= 0 || size.y <= 0 || size.z <= 0) return;
    const Vector3 r = GetRelativeTerrainPositionFromPos(pos, t, hmWidth, hmHeight);
    // Metres to whole samples, rounded down: 513 samples over 100 m and a 5 m crater give 25, half
    // 12. Around r.x = 256.5 the block then starts at 244 and ends before 269. A crater smaller
    // than one sample gives 0 and changes nothing.
    const int w = int(float(hmWidth) / size.x * craterSizeInMeters);
    const int l = int(float(hmHeight) / size.z * craterSizeInMeters);
    const int halfW = w / 2, halfL = l / 2;  // whole heightmap cells
    const int x0 = int(r.x - float(halfW)), z0 = int(r.z - float(halfL));
    // A square past the map's edge is clipped to the map.
    const Span s = Clip(x0, z0, w, l, t.resolution());
    if (s.Empty()) return;
    // Depth counts from the height of pos, not from each sample, so the floor is flat. With a
    // terrain 20 m high, pos 10 m above its base and 1 m to remove, target is 0.5 - 0.05 = 0.45: a
    // sample at 0.6 drops to 0.45, one at 0.4 stays.
    const float target = r.y - deformAmount / size.y;
    const float lowered = std::clamp(target, 0.0f, 1.0f);
    const int width = s.xEnd - s.xBegin;
    std::vector<float> block;
    block.reserve(size_t(width) * size_t(s.zEnd - s.zBegin));
    bool changed = false;
    for (int z = s.zBegin; z < s.zEnd; ++z)
        for (int x = s.xBegin; x < s.xEnd; ++x) {
            const float h = t.GetHeight(x, z);
            // A crater never raises ground (not even a sample below the base).
            const float next = h > target ? std::min(h, lowered) : h;
            changed |= next != h;
            block.push_back(next);
        }
    if (!changed) return;  // nothing to rebuild
    t.SetHeights(s.xBegin, s.zBegin, width, block);
    colliderStale_ = true;
}

void TerrainDeformer::TextureDeformation(const Vector3& pos, float craterSizeInMeters) {
    if (!EnsureTerrain()) return;
    Terrain& t = *terr;
    if (terrainDeformationTextureNum < 0 || terrainDeformationTextureNum >= numOfAlphaLayers) {
        Log::Error(
            "TerrainDeformer on '{}': texture layer {} is not one of the terrain's {} layers; crater left unpainted",
            gameObject()->name(), terrainDeformationTextureNum, numOfAlphaLayers);
        return;
    }
    const Vector3 size = t.size();
    // The height is left out of the check because r.y is not used for painting.
    if (size.x <= 0 || size.z <= 0) return;
    const Vector3 r = GetRelativeTerrainPositionFromPos(pos, t, alphaMapWidth, alphaMapHeight);
    const float perMetreX = float(alphaMapWidth) / size.x, perMetreZ = float(alphaMapHeight) / size.z;
    const int w = int(perMetreX * craterSizeInMeters), l = int(perMetreZ * craterSizeInMeters);
    const int hw = w / 2, hl = l / 2;
    const int x0 = int(r.x - float(hw)), z0 = int(r.z - float(hl));
    const Span s = Clip(x0, z0, w, l, t.resolution());
    if (s.Empty()) return;
    // The chosen layer gets full weight and the others zero, so the paint replaces the old mix
    // instead of blending with it.
    std::vector<float> painted(size_t(numOfAlphaLayers), 0.0f);
    painted[size_t(terrainDeformationTextureNum)] = 1.0f;
    const float radius = craterSizeInMeters * 0.5f;
    for (int z = s.zBegin; z < s.zEnd; ++z)
        for (int x = s.xBegin; x < s.xEnd; ++x) {
            // Offsets are taken within the unclipped block, so a clipped crater keeps its centre.
            const float dz = float(z - z0 - hl) / perMetreZ, dx = float(x - x0 - hw) / perMetreX;
            // Cuts the square block down to a disc. At 5.13 samples per metre and a 2.5 m radius,
            // an offset of 12 by 5 samples is 13 samples or 2.53 m, so that sample is skipped.
            if (std::sqrt(dx * dx + dz * dz) >= radius) continue;
            bool differs = false;
            for (int layer = 0; layer < Terrain::kMaxLayers && !differs; ++layer)
                differs = t.GetWeight(x, z, layer) != (layer == terrainDeformationTextureNum ? 1.0f : 0.0f);
            if (differs) t.SetWeights(x, z, painted);  // an unchanged sample asks for no rebuild
        }
}

// Gives 0 to 1 across the terrain on each axis, and values outside that range for points beyond
// it; nothing is clamped here. Only the position is subtracted, so the terrain's rotation plays no
// part.
Vector3 TerrainDeformer::GetNormalizedPositionRelativeToTerrain(const Vector3& pos, const Terrain& terrain) {
    const Vector3 rel = pos - terrain.transform()->position();
    const Vector3& size = terrain.size();
    return {rel.x / size.x, rel.y / size.y, rel.z / size.z};
}

Vector3 TerrainDeformer::GetRelativeTerrainPositionFromPos(const Vector3& pos, const Terrain& terrain, int mapWidth,
                                                           int mapHeight) {
    const Vector3 n = GetNormalizedPositionRelativeToTerrain(pos, terrain);
    // x and z become fractional sample positions while y stays a fraction of the height. On a 100
    // × 20 × 100 terrain at the origin with 513 samples, (50, 10, 25) gives (256.5, 0.5, 128.25).
    return {n.x * float(mapWidth), n.y, n.z * float(mapHeight)};
}
