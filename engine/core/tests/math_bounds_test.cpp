/*
 * Checks the axis-aligned box, the ray and the plane against results small enough to work out by
 * hand. Boxes are built from a center and a full size but store half sizes, and most box tests
 * compare corners or distances derived from those. Ray queries return a bool and write the
 * distance to an out parameter. Vector results go through Near, which prints both values when they
 * differ.
 */
#include "engine/core/math/Bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/MathFormat.h"
#include "engine/core/math/Plane.h"
#include "engine/core/math/Ray.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    // A NaN distance compares false and so falls through to the failure.
    if (Vector3::Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

TEST(BoundsTest, CenterExtentsMinMax) {
    // The second argument is the full size, so extents are half of it and the box runs from (0, 0,
    // 0) to (2, 4, 6).
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_TRUE(Near(b.extents, {1, 2, 3}));
    EXPECT_TRUE(Near(b.Size(), {2, 4, 6}));
    EXPECT_TRUE(Near(b.Min(), {0, 0, 0}));
    EXPECT_TRUE(Near(b.Max(), {2, 4, 6}));
    // The center is the midpoint of the corners and the extents are half their difference, (4, 2,
    // 2) / 2.
    b.SetMinMax({-1, -1, -1}, {3, 1, 1});
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    EXPECT_TRUE(Near(b.extents, {2, 1, 1}));
    b.Expand(2.0f);  // size grows by 2, extents by 1
    EXPECT_TRUE(Near(b.Size(), {6, 4, 4}));
    // Even an empty-sized box counts its center as content. Adding the point gives (0, -1, 0) to
    // (2, 0, 0), and the second box, (-2, -1, -1) to (0, 1, 1), stretches that to the corners
    // checked below.
    Bounds e({0, 0, 0}, {0, 0, 0});
    e.Encapsulate(Vector3{2, -1, 0});
    e.Encapsulate(Bounds({-1, 0, 0}, {2, 2, 2}));
    EXPECT_TRUE(Near(e.Min(), {-2, -1, -1}));
    EXPECT_TRUE(Near(e.Max(), {2, 1, 1}));
    EXPECT_TRUE(e.Contains({0, 0, 0}));
    EXPECT_TRUE(e.Contains({2, 1, 1}));  // surface counts
    EXPECT_FALSE(e.Contains({2.01f, 0, 0}));
}

TEST(BoundsTest, ClosestPointInsideAndOutside) {
    const Bounds b({0, 0, 0}, {2, 2, 2});  // [-1, 1]^3
    struct C {
        Vector3 p, closest;
        float sqrDist;
    };
    // Each expected point is the input with its coordinates clamped to [-1, 1], and sqrDist sums
    // the squares of what was cut off: (2, 2, 0) loses 1 on two axes, giving 2.
    const std::vector<C> cases = {
        {{0, 0, 0}, {0, 0, 0}, 0.0f},                        // center
        {{0.5f, -0.25f, 0.9f}, {0.5f, -0.25f, 0.9f}, 0.0f},  // inside: the point itself
        {{1, 1, 1}, {1, 1, 1}, 0.0f},                        // corner, on the surface
        {{3, 0, 0}, {1, 0, 0}, 4.0f},                        // outside a face
        {{0, -5, 0.5f}, {0, -1, 0.5f}, 16.0f},
        {{2, 2, 0}, {1, 1, 0}, 2.0f},                    // outside an edge
        {{-2, 3, -4}, {-1, 1, -1}, 1.0f + 4.0f + 9.0f},  // outside a corner
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(b.ClosestPoint(c.p), c.closest)) << c.p;
        EXPECT_NEAR(b.SqrDistance(c.p), c.sqrDist, 1e-4f) << c.p;
    }
}

TEST(BoundsTest, IntersectsAndRays) {
    const Bounds b({0, 0, 0}, {2, 2, 2});
    // Size 1 around x = 1.5 spans [1, 2], so this box meets b at the face x = 1.
    EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
    EXPECT_FALSE(b.Intersects(Bounds({3.1f, 0, 0}, {2, 2, 2})));

    struct C {
        Vector3 origin, dir;
        bool hit;
        float distance;
    };
    // Distances are in world units because Ray normalizes its direction: the diagonal case travels
    // 4 on both x and y, so 4 * sqrt(2), not 4.
    const std::vector<C> cases = {
        {{0, 0, -5}, Vector3::Forward(), true, 4.0f},
        {{0, 0, -5}, Vector3::Back(), false, 0.0f},     // box behind the ray
        {{0, 3, -5}, Vector3::Forward(), false, 0.0f},  // parallel, outside the slab
        {{0, 0, 0}, Vector3::Right(), true, 0.0f},      // origin inside
        {{-5, -5, 0}, {1, 1, 0}, true, 5.656854f},      // diagonal, hits the edge (-1, -1)
        {{5, 0, 0}, Vector3::Left(), true, 4.0f},
        {{5, 1, 0}, Vector3::Left(), true, 4.0f},  // grazing the top face
    };
    for (const auto& c : cases) {
        float d = -1.0f;
        EXPECT_EQ(b.IntersectRay(Ray(c.origin, c.dir), d), c.hit) << c.origin << " dir " << c.dir;
        // The distance is compared for hits alone; its value after a miss is left open here.
        if (c.hit) {
            EXPECT_NEAR(d, c.distance, 1e-4f) << c.origin << " dir " << c.dir;
        }
    }
}

TEST(MathGeometryTest, RayAndPlane) {
    // The direction is scaled to unit length, so GetPoint(4) moves 4 units down from y = 10 to 6.
    const Ray ray({0, 10, 0}, {0, -5, 0});
    EXPECT_TRUE(Near(ray.direction, Vector3::Down()));
    EXPECT_TRUE(Near(ray.GetPoint(4), {0, 6, 0}));

    const Plane ground(Vector3::Up(), Vector3{0, 2, 0});
    // The plane satisfies dot(normal, p) + distance = 0, hence -2 for an upward plane through y =
    // 2. The point at y = 7 is then 7 - 2 = 5 away.
    EXPECT_NEAR(ground.distance, -2.0f, 1e-6f);
    EXPECT_NEAR(ground.GetDistanceToPoint({5, 7, 1}), 5.0f, 1e-5f);
    EXPECT_TRUE(ground.GetSide({0, 3, 0}));
    EXPECT_FALSE(ground.GetSide({0, 1, 0}));
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane({4, 9, -1}), {4, 2, -1}));
    float enter = 0.0f;
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_NEAR(enter, 8.0f, 1e-5f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, Vector3::Up()), enter));     // pointing away
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, Vector3::Right()), enter));  // parallel
    // The earlier hit left 8 here, so a miss has to write 0 for this to pass.
    EXPECT_EQ(enter, 0.0f);
    // Three points, seen clockwise from above in this left-handed frame -> normal up.
    const Plane tri(Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0});
    // The edges from the first point are (0, 0, 1) and (1, 0, 0), whose cross product in that
    // order is (0, 1, 0). Swapping the last two points would flip the normal.
    EXPECT_TRUE(Near(tri.normal, Vector3::Up()));
}

}  // namespace
}  // namespace engine
