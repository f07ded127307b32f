#pragma once
// A heightfield: a grid of heights (row-major, `resolution.x` columns along X and
// `resolution.y` rows along Z) spanning `size` (x, maximum height, z) from the object's
// origin. Height values are fractions of size.y in [0, 1].

#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/VectorInt.h"
#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider final : public Collider {
    TESSVALE_COMPONENT(TerrainCollider)

public:
    TerrainCollider();
    ~TerrainCollider() override;

    // `heights` holds columns * rows values; both counts must be at least 2.
    void SetHeights(int columns, int rows, std::vector<float> heights);
    const std::vector<float>& heights() const { return heights_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& value);
    // Height in world units at a point of the grid's local XZ plane (bilinear).
    float SampleHeight(float localX, float localZ) const;

    void Reflect(FieldVisitor& visitor) override;
    bool HasShape() const override { return columns_ >= 2 && rows_ >= 2; }
    btCollisionShape* CreateShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override;
    float Volume(const Vector3& scale) const override;

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<float> heights_;
    Vector3 size_ = {100.0f, 10.0f, 100.0f};
    // Scaled copy that the heightfield shape reads (it keeps a pointer to it).
    mutable std::vector<float> scaledHeights_;
};

}  // namespace engine
