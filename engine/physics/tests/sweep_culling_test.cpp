// Convex sweeps skip what they cannot reach before their closest hit: over the terrain's
// heightfield they must find exactly what a sweep over the plain heightfield finds.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/internal/HeightfieldShape.h"
#include "engine/physics/internal/SweepBounds.h"

namespace engine::physics_detail {
namespace {

// The grid has 33 samples, so 32 cells, along each side. At the 0.25 m scale set below that is an
// 8 m square, and because it is shifted and turned while sweeps start up to 3 m from the origin,
// some of them pass beyond its edge.
constexpr int kSide = 33;

// A collision world with one heightfield (bumpy, 0.25 m cells) and, optionally, a box above part
// of it that a sweep meets first.
struct World {
    // Taking the concrete shape type lets both tests' worlds share one set-up: either heightfield
    // class is moved into the same base pointer, so the two worlds can differ in nothing but how
    // the shape finds its triangles.
    template <class Shape>
    World(std::unique_ptr<Shape> shape, bool withBox) {
        terrain = std::move(shape);
        terrain->setLocalScaling(btVector3(0.25f, 1.0f, 0.25f));
        terrainObject.setCollisionShape(terrain.get());
        // Bullet centres a heightfield on the middle of its height range. With the range 0 to 1
        // used here, raising the object by 0.5 makes a sample of 0.4 lie at world y = 0.4.
        terrainObject.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(1, 0.5f, -2)));
        world.addCollisionObject(&terrainObject);
        if (withBox) {
            boxObject.setCollisionShape(&box);
            // The box spans y from 1.1 to 1.3, clear of the ground's highest 0.7, so a downward
            // sweep over it is stopped before it gets to the terrain.
            boxObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.2f, 0)));
            world.addCollisionObject(&boxObject);
        }
        world.updateAabbs();
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::unique_ptr<btHeightfieldTerrainShape> terrain;
    btCollisionObject terrainObject;
    btBoxShape box{btVector3(0.6f, 0.1f, 0.6f)};
    btCollisionObject boxObject;
};

// On a miss only the flag and the fraction, which stays 1, mean anything: Bullet's closest-hit
// callback writes its normal and point only when it records a hit.
struct Hit {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

// The callback lowers its closest fraction with each nearer hit, and that shrinking fraction is
// what allows later candidates to be skipped.
Hit Sweep(World& w, const btConvexShape& shape, const btTransform& from, const btTransform& to) {
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    w.world.convexSweepTest(&shape, from, to, result, 0.0f);
    return {result.hasHit(), result.m_closestHitFraction, result.m_hitNormalWorld, result.m_hitPointWorld};
}

// Runs the same random sweeps through two worlds that differ only in the heightfield class.
// Results are compared for exact equality, not closeness: skipping may drop only triangles that
// cannot change the answer, so even the last bit has to agree.
TEST(SweepCullingTest, HeightfieldSweepsFindWhatThePlainHeightfieldFinds) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> heights(size_t(kSide) * kSide);
    for (float& h : heights) h = 0.4f + 0.3f * unit(random);  // rough ground, 0.4-0.7 m
    // The plain heightfield keeps the pointer to the samples and does not copy them, so the vector
    // must outlive the shapes and must not be resized while they exist.
    auto plainShape = [&] {
        return std::make_unique<btHeightfieldTerrainShape>(kSide, kSide, heights.data(), 0.0f, 1.0f, 1, false);
    };
    auto culledShape = [&] {
        return std::make_unique<HeightfieldShape>(kSide, kSide, heights.data(), 0.0f, 1.0f, 1, false);
    };
    for (bool withBox : {false, true}) {
        World plain(plainShape(), withBox), culled(culledShape(), withBox);
        const btCylinderShapeX wheel(btVector3(0.09f, 0.3f, 0.3f));
        const btSphereShape ball(0.2f);
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            // Starts lie 1.5 to 2.5 m up and fall 0.5 to 2.5 m, so some sweeps end in the air:
            // from 2.5 m a fall of 0.5 m stops at 2.0 m. Misses are therefore compared as well as
            // hits.
            const btVector3 start((unit(random) - 0.5f) * 6.0f, 1.5f + unit(random), (unit(random) - 0.5f) * 6.0f);
            // Mostly down, as wheels sweep, some slanted; some turning (not culled, same answer).
            const btVector3 motion((unit(random) - 0.5f) * (i % 3 == 0 ? 2.0f : 0.1f), -0.5f - 2.0f * unit(random),
                                   (unit(random) - 0.5f) * 0.5f);
            const btQuaternion tilt(btVector3(unit(random), unit(random), unit(random)).normalized(),
                                    (unit(random) - 0.5f) * 0.6f);
            // Multiplying on the right turns the shape about its own y axis, by 0.4 rad, between
            // start and end.
            const btQuaternion turned = i % 7 == 0 ? tilt * btQuaternion(btVector3(0, 1, 0), 0.4f) : tilt;
            const btConvexShape& shape = i % 2 ? static_cast<const btConvexShape&>(wheel) : ball;
            const btTransform from(tilt, start), to(turned, start + motion);
            const Hit a = Sweep(plain, shape, from, to), b = Sweep(culled, shape, from, to);
            ASSERT_EQ(a.hit, b.hit) << "sweep " << i;
            if (!a.hit) continue;
            ++hits;
            EXPECT_EQ(a.fraction, b.fraction) << "sweep " << i;
            EXPECT_EQ(a.normal, b.normal) << "sweep " << i;
            EXPECT_EQ(a.point, b.point) << "sweep " << i;
        }
        // Without a minimum number of hits the comparison could pass on misses alone.
        EXPECT_GT(hits, 200) << "most sweeps reach the ground";
    }
}

// A ball of radius 0.5 falls from y = 10 to y = 0, so at fraction f its lowest point is at 9.5 -
// 10f. The bounds must cover the path up to that fraction and little more.
TEST(SweepCullingTest, BoundsReachOnlyWhatTheSweepPassesBeforeTheFraction) {
    const btSphereShape ball(0.5f);
    SweepBounds bounds;
    ASSERT_TRUE(bounds.Set(ball, btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)),
                           btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0)), 0.0f));
    struct Case {
        const char* what;
        btVector3 lo, hi;
        btScalar fraction;
        bool reached;
    };
    // At a quarter the ball's lowest point is 9.5 - 2.5 = 7.0: a box topped at 7.0 is just
    // touched, one topped at 5.1 is not. Sideways the ball extends to x = 0.5, and the last two
    // cases pin the slack between 0.005 and 0.02.
    const Case cases[] = {
        {"box at the start", {-1, 9, -1}, {1, 11, 1}, 0.0f, true},
        {"box halfway, whole sweep", {-1, 4.9f, -1}, {1, 5.1f, 1}, 1.0f, true},
        {"box halfway, hit at a quarter", {-1, 4.9f, -1}, {1, 5.1f, 1}, 0.25f, false},
        {"box just under the ball at a quarter", {-1, 6.995f, -1}, {1, 7.0f, 1}, 0.25f, true},
        {"box beside the path", {0.52f, 0, -1}, {2, 10, 1}, 1.0f, false},
        {"box within the slack beside the path", {0.505f, 0, -1}, {2, 10, 1}, 1.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(bounds.Reaches(c.lo, c.hi, c.fraction), c.reached) << c.what;

    // Even a ball, whose extent no turn can change, is refused: the decision rests on the two
    // rotations, not on the shape.
    const btTransform turned(btQuaternion(btVector3(0, 1, 0), 0.5f), btVector3(0, 0, 0));
    EXPECT_FALSE(bounds.Set(ball, btTransform::getIdentity(), turned, 0.0f)) << "a turning sweep is not bounded";
}

}  // namespace
}  // namespace engine::physics_detail
