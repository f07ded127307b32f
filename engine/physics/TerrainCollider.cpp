/*
 * Gives a grid of heights a Bullet heightfield shape and answers height queries from the same
 * grid. Heights arrive through SetHeights(), since Reflect() handles only the size; until there is
 * a valid grid, CreateShape() returns null and SampleHeight() returns 0. The grid is stored row by
 * row, columns along X and rows along Z, starting at the object's origin.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/internal/HeightfieldShape.h"

namespace engine {

TerrainCollider::TerrainCollider() = default;
TerrainCollider::~TerrainCollider() = default;

void TerrainCollider::SetHeights(int columns, int rows, std::vector<float> heights) {
    // Two samples per side are the least that make one cell, and the later divisions by columns -
    // 1 and rows - 1 rely on it.
    if (columns < 2 || rows < 2 || heights.size() != size_t(columns) * size_t(rows)) {
        Log::Error("TerrainCollider on '{}': {} heights do not make a {} x {} grid (at least 2 x 2); ignored", name(),
                   heights.size(), columns, rows);
        return;
    }
    columns_ = columns;
    rows_ = rows;
    heights_ = std::move(heights);
    // An enabled terrain without a node gets another chance to join the world now that it has
    // heights.
    if (!node_ && IsActiveAndEnabled()) OnEnable();
    ShapeChanged();
}

void TerrainCollider::SetSize(const Vector3& value) {
    size_ = value;
    ShapeChanged();
}

float TerrainCollider::SampleHeight(float localX, float localZ) const {
    if (!HasShape()) return 0.0f;
    // Converts to grid units: at size 100 with 5 columns, x = 30 gives 1.2, so column 1 and a
    // fraction of 0.2.
    const float fx = std::clamp(localX / size_.x * float(columns_ - 1), 0.0f, float(columns_ - 1));
    const float fz = std::clamp(localZ / size_.z * float(rows_ - 1), 0.0f, float(rows_ - 1));
    // On the far edge this picks the last cell with a fraction of 1, so the x0 + 1 and z0 + 1
    // reads stay inside the array.
    const int x0 = std::min(int(fx), columns_ - 2), z0 = std::min(int(fz), rows_ - 2);
    const float tx = fx - float(x0), tz = fz - float(z0);
    auto at = [&](int x, int z) { return heights_[size_t(z) * size_t(columns_) + size_t(x)]; };
    const float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
    const float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * size_.y;
}

btCollisionShape* TerrainCollider::CreateShape(const Vector3& scale) const {
    if (!HasShape()) return nullptr;
    const float heightScale = size_.y * std::abs(scale.y);
    // Kept in a member because a Bullet heightfield reads the caller's array instead of copying
    // it, so the buffer must outlive the shape.
    scaledHeights_.resize(heights_.size());
    for (size_t i = 0; i < heights_.size(); ++i) scaledHeights_[i] = std::clamp(heights_[i], 0.0f, 1.0f) * heightScale;
    auto* shape =
        new physics_detail::HeightfieldShape(columns_, rows_, scaledHeights_.data(), 0.0f, heightScale, 1, false);
    // Samples are one unit apart before scaling, so X and Z get the cell size: 100 across 5
    // columns gives 25. Y stays 1 because the heights are already scaled.
    shape->setLocalScaling(btVector3(size_.x * std::abs(scale.x) / float(columns_ - 1), 1.0f,
                                     size_.z * std::abs(scale.z) / float(rows_ - 1)));
    return shape;
}

// Bullet centres a heightfield on its bounds, while the terrain starts at its corner; half the
// size makes up the difference.
Vector3 TerrainCollider::ShapeCenter() const { return size_ * 0.5f; }

float TerrainCollider::Volume(const Vector3& scale) const {
    const Vector3 s = size_ * scale;
    // Volume of the whole bounding box, not of the ground below the surface.
    return std::abs(s.x * s.y * s.z);
}

void TerrainCollider::Reflect(FieldVisitor& visitor) {
    Collider::Reflect(visitor);
    visitor("size", size_);
    if (visitor.IsLoading()) ShapeChanged();
}

}  // namespace engine
