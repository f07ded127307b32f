#pragma once
// Decides which Bullet object pairs are considered at all: the layer matrix, and which
// kinds of objects can touch (nothing between two static objects, nothing between the
// parts of one body, no solid contact that has no dynamic body in it).

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

struct WorldImpl;
struct PhysicsObject;

inline PhysicsObject* ObjectOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsObject*>(object->getUserPointer()) : nullptr;
}

bool ObjectsMayTouch(const WorldImpl& world, const PhysicsObject& a, const PhysicsObject& b);

class LayerFilter final : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const WorldImpl& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const WorldImpl& world_;
};

}  // namespace engine::physics_detail
