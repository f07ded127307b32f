#include "engine/physics/internal/SweepCandidates.h"

#include <LinearMath/btTransformUtil.h>

namespace engine::physics_detail {

SweepRay::SweepRay(const btConvexShape& cast, const btTransform& fromPose, const btTransform& toPose)
    : from(fromPose.getOrigin()), to(toPose.getOrigin()) {
    // The shape's bounds about its start, grown to cover its turning on the way.
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(fromPose, toPose, 1.0f, linear, angular);
    btTransform turned;
    turned.setIdentity();
    turned.setRotation(fromPose.getRotation());
    cast.calculateTemporalAabb(turned, btVector3(0, 0, 0), angular, 1.0f, shapeMin, shapeMax);
    // The ray of the shape's origin: its inverse direction (a large number for an axis it does
    // not move along), the signs of that, and its length.
    const btVector3 travel = to - from;
    const btVector3 direction = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
    for (int axis = 0; axis < 3; ++axis) {
        directionInverse[axis] =
            direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
        signs[axis] = directionInverse[axis] < btScalar(0);
    }
    lambdaMax = direction.dot(travel);
}

}  // namespace engine::physics_detail
