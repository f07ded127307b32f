#pragma once
// A heightmap terrain: a square grid of heights spanning `size` (x by z, heights up to
// size.y) from the object's position, textured by up to four layers blended by per-vertex
// weights. Height and weight edits only mark the terrain; its mesh is rebuilt once, the
// next time it is drawn (or mesh() is asked for).

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

struct TerrainLayer {
    AssetRef<Texture> texture;
    Color tint = Color::White();
    Vector2 tileSize{10.0f, 10.0f};  // metres one repeat of the texture covers
    void Reflect(FieldVisitor& v) {
        v("texture", texture);
        v("tint", tint);
        v("tileSize", tileSize);
    }
};

class Terrain final : public Component {
    TESSVALE_COMPONENT(Terrain)

public:
    static constexpr int kMaxLayers = 4;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Terrain() override;

    int resolution() const { return resolution_; }
    const Vector3& size() const { return size_; }
    // Resets the grid to `resolution` × `resolution` heights of 0 and layer 0 everywhere.
    void SetResolution(int resolution);
    void SetSize(const Vector3& size);

    std::vector<TerrainLayer> layers;

    // Heights are 0..1 of size.y; x and z index the grid (0..resolution-1).
    float GetHeight(int x, int z) const;
    void SetHeight(int x, int z, float height);
    // A block of heights, row by row (z), `width` per row.
    void SetHeights(int xBase, int zBase, int width, const std::vector<float>& values);
    // World height of the surface under a world position (bilinear between grid points).
    float SampleHeight(const Vector3& worldPosition) const;

    float GetWeight(int x, int z, int layer) const;
    void SetWeight(int x, int z, int layer, float weight);
    // Weights of every layer at one grid point (missing layers count 0).
    void SetWeights(int x, int z, const std::vector<float>& perLayer);

    // The surface mesh in the object's space, rebuilt if an edit is pending.
    const std::shared_ptr<Mesh>& mesh();
    bool rebuildPending() const { return dirty_; }
    int buildCount() const { return buildCount_; }

private:
    bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < resolution_ && z < resolution_; }
    size_t Index(int x, int z) const { return size_t(z) * size_t(resolution_) + size_t(x); }
    void Normalize();

    int resolution_ = 33;
    Vector3 size_{100.0f, 10.0f, 100.0f};
    std::vector<float> heights_;
    std::vector<float> weights_;  // kMaxLayers per grid point
    std::shared_ptr<Mesh> mesh_;
    bool dirty_ = true;
    int buildCount_ = 0;
};

}  // namespace engine
