#pragma once
// Base of every collider. A collider on an object (or below an object) carrying a
// Rigidbody is part of that body's compound shape; a collider with no Rigidbody above it
// is static. Static box colliders are grouped internally by region, yet contacts and
// queries still name the original collider.

#include "engine/core/Component.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/Vector3.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderNode;
struct WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    // The rigid body this collider moves with (nearest one above it), or null when static.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box (as the physics world sees it after the last sync).
    Bounds bounds() const;
    Vector3 ClosestPointOnBounds(const Vector3& point) const { return bounds().ClosestPoint(point); }
    // Closest point on the collider's surface or inside it; exact for primitives,
    // the bounds' closest point for meshes and terrains.
    virtual Vector3 ClosestPoint(const Vector3& point) const { return ClosestPointOnBounds(point); }

    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

    // Shape building, used by the physics world. `scale` is the transform's lossy scale.
    virtual bool HasShape() const { return true; }
    virtual btCollisionShape* CreateShape(const Vector3& scale) const { return nullptr; }
    // Offset of the shape's origin in the object's local space (unscaled).
    virtual Vector3 ShapeCenter() const { return Vector3::Zero(); }
    // Approximate volume, for the automatic centre of mass.
    virtual float Volume(const Vector3& scale) const { return 1.0f; }
    // Plain boxes may be merged into the static region groups.
    virtual bool IsGroupableBox() const { return false; }

    // The physics world's record of this collider (opaque; null while not in a world).
    physics_detail::ColliderNode* physicsNode() const { return node_; }

protected:
    Collider() = default;
    // Rebuilds the shape after a change of size, centre or mesh.
    void ShapeChanged();
    bool isTrigger_ = false;
    physics_detail::ColliderNode* node_ = nullptr;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
};

}  // namespace engine
