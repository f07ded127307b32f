/*
 * Turns the box, sphere and capsule fields into Bullet shapes, and answers volume and
 * closest-point queries from the same fields. Setters and loading store the values and then call
 * ShapeChanged(), and CreateShape() builds a new shape for the scale it is given. Shapes are built
 * around their own origin, with the centre offset reported separately through ShapeCenter(). Sizes
 * and scales are taken as absolute values, so mirrored objects work, and shape dimensions have a
 * small floor.
 */
#include "engine/physics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
float MaxComponent(const Vector3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Bullet's default margin is too thick for small shapes.
template <class Shape>
Shape* WithMargin(Shape* shape, float smallestHalfExtent) {
    // Takes a fifth of the smallest half extent, held within 0.001..0.04: a half extent of 0.05
    // gives 0.01, while 0.5 would give 0.1 and is cut to 0.04.
    shape->setMargin(std::min(0.04f, std::max(smallestHalfExtent * 0.2f, 0.001f)));
    return shape;
}

}  // namespace

// ---- box ----

void BoxCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value) {
    size_ = value;
    ShapeChanged();
}

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale) const {
    // Bullet wants half extents: size 1 at scale -2 gives 1. The floor keeps a box with a zero
    // side from becoming a degenerate shape.
    const Vector3 half = Vector3::Max(Abs(size_ * scale) * 0.5f, Vector3(1e-4f, 1e-4f, 1e-4f));
    return WithMargin(new btBoxShape(btVector3(half.x, half.y, half.z)), std::min({half.x, half.y, half.z}));
}

float BoxCollider::Volume(const Vector3& scale) const {
    const Vector3 s = Abs(size_ * scale);
    return s.x * s.y * s.z;
}

Vector3 BoxCollider::ClosestPoint(const Vector3& point) const {
    const Transform* t = transform();
    // In local space the box is axis-aligned, so clamping each axis is enough. For size 1 around
    // the origin, (2, 0.2, 0) becomes (0.5, 0.2, 0); a point inside comes back unchanged.
    Vector3 local = t->InverseTransformPoint(point) - center_;
    const Vector3 half = Abs(size_) * 0.5f;
    local = Vector3::Min(Vector3::Max(local, -half), half);
    return t->TransformPoint(local + center_);
}

void BoxCollider::Reflect(FieldVisitor& visitor) {
    Collider::Reflect(visitor);
    visitor("center", center_);
    visitor("size", size_);
    // Loading writes the fields directly, past the setters, so the change has to be announced
    // here.
    if (visitor.IsLoading()) ShapeChanged();
}

// ---- sphere ----

void SphereCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale) const {
    // A sphere cannot stretch, so the largest scale component sets its size: radius 0.5 at scale
    // (1, 2, 3) gives 1.5.
    return new btSphereShape(std::max(std::abs(radius_) * MaxComponent(scale), 1e-4f));
}

float SphereCollider::Volume(const Vector3& scale) const {
    const float r = std::abs(radius_) * MaxComponent(scale);
    // 4.18879 is 4/3 of pi.
    return 4.18879f * r * r * r;
}

Vector3 SphereCollider::ClosestPoint(const Vector3& point) const {
    const Transform* t = transform();
    const Vector3 c = t->TransformPoint(center_);
    const float r = std::abs(radius_) * MaxComponent(t->lossyScale());
    const Vector3 d = point - c;
    const float distance = d.Magnitude();
    // Points inside are returned as they are, which also means the division only happens when the
    // distance is above zero.
    return distance <= r ? point : c + d * (r / distance);
}

void SphereCollider::Reflect(FieldVisitor& visitor) {
    Collider::Reflect(visitor);
    visitor("center", center_);
    visitor("radius", radius_);
    if (visitor.IsLoading()) ShapeChanged();
}

// ---- capsule ----

void CapsuleCollider::SetCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // An axis outside 0..2 goes to the nearest valid one, so 5 becomes 2 (Z).
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// Radius follows the larger scale across the axis, height the scale along it. With radius 0.5,
// height 2, direction Y and scale (1, 2, 3), the radius is 1.5 and the half segment 2 - 1.5 = 0.5.
// When the height is less than the diameter the segment is zero and the capsule becomes a sphere.
void CapsuleCollider::ScaledDimensions(const Vector3& scale, float& radius, float& halfSegment) const {
    const Vector3 s = Abs(scale);
    // Clamped again because loading can put any integer into the field without going through
    // SetDirection().
    const int axis = std::clamp(direction_, 0, 2);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    radius = std::max(std::abs(radius_) * across, 1e-4f);
    halfSegment = std::max(0.0f, std::abs(height_) * along * 0.5f - radius);
}

btCollisionShape* CapsuleCollider::CreateShape(const Vector3& scale) const {
    float radius, halfSegment;
    ScaledDimensions(scale, radius, halfSegment);
    switch (std::clamp(direction_, 0, 2)) {
        case 0:
            // Bullet's capsule height is the distance between the cap centres, without the caps,
            // hence twice the half segment.
            return new btCapsuleShapeX(radius, 2.0f * halfSegment);
        case 2:
            return new btCapsuleShapeZ(radius, 2.0f * halfSegment);
        default:
            return new btCapsuleShape(radius, 2.0f * halfSegment);
    }
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    float radius, halfSegment;
    ScaledDimensions(scale, radius, halfSegment);
    // Cylinder plus the two caps, which together make one full sphere.
    return 3.14159265f * radius * radius * (2.0f * halfSegment + radius * 4.0f / 3.0f);
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& point) const {
    const Transform* t = transform();
    float radius, halfSegment;
    ScaledDimensions(t->lossyScale(), radius, halfSegment);
    Vector3 axis;
    axis[std::clamp(direction_, 0, 2)] = 1.0f;
    const Vector3 c = t->TransformPoint(center_);
    const Vector3 dir = t->TransformDirection(axis);
    // Finds the nearest point on the segment between the cap centres; from there the query is the
    // same as for a sphere around that point.
    const float along = std::clamp(Vector3::Dot(point - c, dir), -halfSegment, halfSegment);
    const Vector3 onSegment = c + dir * along;
    const Vector3 d = point - onSegment;
    const float distance = d.Magnitude();
    return distance <= radius ? point : onSegment + d * (radius / distance);
}

void CapsuleCollider::Reflect(FieldVisitor& visitor) {
    Collider::Reflect(visitor);
    visitor("center", center_);
    visitor("radius", radius_);
    visitor("height", height_);
    visitor("direction", direction_);
    if (visitor.IsLoading()) ShapeChanged();
}

}  // namespace engine
