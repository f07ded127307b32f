// A sweep's broadphase walk on its own stack offers exactly the objects, in exactly the order,
// that the collision world's convexSweepTest offers its callback.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/internal/SweepCandidates.h"

namespace engine::physics_detail {
namespace {

using Objects = std::vector<const btCollisionObject*>;

// Records what the world's sweep offers and tests none of it.
struct Offered final : btCollisionWorld::ConvexResultCallback {
    explicit Offered(Objects& out) : objects(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1; }
    Objects& objects;
};

TEST(SweepCandidatesTest, OffersWhatTheWorldsSweepOffersInItsOrder) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    const btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Boxes scattered over a field, a few metres deep, so the trees have many levels.
    std::vector<std::unique_ptr<btCollisionObject>> boxes(400);
    for (auto& object : boxes) {
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(const_cast<btBoxShape*>(&box));
        object->setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), unit(random)),
                        btVector3(unit(random) * 20.0f, unit(random) * 3.0f, unit(random) * 20.0f)));
        world.addCollisionObject(object.get());
    }
    // Settle: boxes whose bounds nobody refreshes pass to the broadphase's fixed tree; the moved
    // ones go back to the other.
    world.setForceUpdateAllAabbs(false);
    for (auto& object : boxes) object->setActivationState(ISLAND_SLEEPING);
    for (int pass = 0; pass < 4; ++pass) world.performDiscreteCollisionDetection();
    for (size_t i = 0; i < boxes.size(); i += 5) {
        btTransform moved = boxes[i]->getWorldTransform();
        moved.getOrigin() += btVector3(0.3f, 0, 0);
        boxes[i]->setWorldTransform(moved);
        world.updateSingleAabb(boxes[i].get());
    }
    ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
    ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);

    const btCylinderShapeX wheel(btVector3(0.1f, 0.35f, 0.35f));
    const btSphereShape ball(0.4f);
    TraversalStack stack;
    size_t offered = 0;
    for (int i = 0; i < 300; ++i) {
        const btVector3 start(unit(random) * 20.0f, 2.0f + unit(random) * 2.0f, unit(random) * 20.0f);
        // Mostly down, as wheels sweep; some long and slanted, some straight along an axis, some turning.
        btVector3 motion((unit(random) - 0.5f) * (i % 3 == 0 ? 8.0f : 0.2f), -1.0f - 2.0f * unit(random),
                         (unit(random) - 0.5f) * (i % 3 == 0 ? 8.0f : 0.2f));
        if (i % 11 == 0) motion = btVector3(0, -3.0f, 0);
        const btQuaternion tilt(btVector3(unit(random), unit(random), unit(random)).normalized(), unit(random));
        const btQuaternion end = i % 4 == 0 ? tilt * btQuaternion(btVector3(0, 1, 0), 0.7f) : tilt;
        const btConvexShape& shape = i % 2 ? static_cast<const btConvexShape&>(wheel) : ball;
        const btTransform from(tilt, start), to(end, start + motion);

        Objects expected, listed;
        Offered callback(expected);
        world.convexSweepTest(&shape, from, to, callback, 0.0f);
        ForEachSweepCandidate(broadphase, SweepRay(shape, from, to), stack,
                              [&](const btCollisionObject* object) { listed.push_back(object); });
        ASSERT_EQ(listed, expected) << "sweep " << i;
        offered += expected.size();
    }
    EXPECT_GT(offered, 1000u) << "the sweeps pass many boxes";
}

}  // namespace
}  // namespace engine::physics_detail
