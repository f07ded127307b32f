/*
 * Declares three Collider types that keep an unscaled shape in local space and produce a Bullet
 * shape from it on request. The setters live in the source file because each must also report the
 * change, so code that writes a field directly has to call ShapeChanged() itself.
 */
#pragma once
// Box, sphere and capsule colliders.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    TESSVALE_COMPONENT(BoxCollider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& value);

    // Takes and returns world-space points, reading the scale from the transform, whereas
    // CreateShape() and Volume() are handed theirs.
    Vector3 ClosestPoint(const Vector3& point) const override;
    void Reflect(FieldVisitor& visitor) override;
    // Returns a newly allocated shape that does not include the centre offset.
    btCollisionShape* CreateShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;
    // Sphere and capsule do not override this and keep the base class's answer.
    bool IsGroupableBox() const override { return true; }

private:
    Vector3 center_ = Vector3::Zero();
    // Full edge lengths before scaling, not half extents.
    Vector3 size_ = Vector3::One();
};

// Stays round under uneven scale by following the largest scale component.
class SphereCollider final : public Collider {
    TESSVALE_COMPONENT(SphereCollider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    float radius() const { return radius_; }
    void SetRadius(float value);

    Vector3 ClosestPoint(const Vector3& point) const override;
    void Reflect(FieldVisitor& visitor) override;
    btCollisionShape* CreateShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;

private:
    Vector3 center_ = Vector3::Zero();
    // Local radius before scaling; its sign is ignored when the shape is built.
    float radius_ = 0.5f;
};

// A capsule along one local axis: 0 = X, 1 = Y, 2 = Z. `height` includes both caps.
class CapsuleCollider final : public Collider {
    TESSVALE_COMPONENT(CapsuleCollider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value);
    float radius() const { return radius_; }
    void SetRadius(float value);
    float height() const { return height_; }
    void SetHeight(float value);
    int direction() const { return direction_; }
    void SetDirection(int axis);

    Vector3 ClosestPoint(const Vector3& point) const override;
    void Reflect(FieldVisitor& visitor) override;
    btCollisionShape* CreateShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;

private:
    // Scaled radius and half the distance between the cap centres.
    void ScaledDimensions(const Vector3& scale, float& radius, float& halfSegment) const;
    Vector3 center_ = Vector3::Zero();
    float radius_ = 0.5f;
    // With the default radius of 0.5, a height of 2 leaves 1 between the cap centres.
    float height_ = 2.0f;
    // Y by default. Loading may store a value outside 0..2, so code that uses it as an index
    // clamps it first.
    int direction_ = 1;
};

}  // namespace engine
