/*
 * Fixes the rotation conventions of the quaternion type and checks its constructors, conversions
 * and interpolation against them. Angles are in degrees, turns follow the left-hand rule and Euler
 * angles apply Z, then X, then Y. Results are mostly judged by the rotation they perform, since q
 * and -q have different components but turn a vector the same way. Degenerate inputs such as zero
 * axes, parallel vectors and the pitch poles have fixed results that callers can rely on.
 */
#include "engine/core/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/MathFormat.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    if (Vector3::Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

// Same rotation (q and -q are equal) within `tolDeg` degrees.
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float tolDeg = 1e-2f) {
    const float angle = Quaternion::Angle(actual, expected);
    // A NaN angle compares false and is reported as a difference.
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by " << angle << " degrees";
}

::testing::AssertionResult EulerNear(const Vector3& actual, const Vector3& expected, float tolDeg = 2e-3f) {
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // rejected as well.
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return ::testing::AssertionFailure() << actual << ": component " << i << " outside [0, 360)";
        // Angles are compared around the circle, so 359.9999 matches an expected 0 although the
        // numbers are far apart.
        if (Mathf::Abs(Mathf::DeltaAngle(actual[i], expected[i])) > tolDeg)
            return ::testing::AssertionFailure() << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

// The rightmost factor acts first, so this turns around z, then x, then y. It is the independent
// reference for Quaternion::Euler.
Quaternion ExplicitZXY(float x, float y, float z) {
    return Quaternion::AngleAxis(y, Vector3::Up()) * Quaternion::AngleAxis(x, Vector3::Right()) *
           Quaternion::AngleAxis(z, Vector3::Forward());
}

TEST(QuaternionTest, AngleAxisRotatesByTheLeftHandRule) {
    struct C {
        float deg;
        Vector3 axis, input, expected;
    };
    const std::vector<C> cases = {
        {90, Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {-90, Vector3::Up(), Vector3::Forward(), Vector3::Left()},
        {180, Vector3::Up(), Vector3::Forward(), Vector3::Back()},
        {90, Vector3::Right(), Vector3::Forward(), Vector3::Down()},
        {90, Vector3::Right(), Vector3::Up(), Vector3::Forward()},
        {90, Vector3::Forward(), Vector3::Right(), Vector3::Up()},
        {90, {0, 5, 0}, Vector3::Forward(), Vector3::Right()},  // axis need not be unit
        {360, Vector3::Up(), Vector3::Forward(), Vector3::Forward()},
        {45, Vector3::Up(), Vector3::Forward(), Vector3{1, 0, 1}.Normalized()},
        {30, Vector3::Zero(), Vector3::Forward(), Vector3::Forward()},  // zero axis: identity
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::AngleAxis(c.deg, c.axis);
        EXPECT_TRUE(Near(q * c.input, c.expected)) << c.deg << " around " << c.axis;
        // Holds for the axis of length 5 and for the zero axis too: the axis is normalized first,
        // and a zero axis yields the identity.
        EXPECT_NEAR(q.SqrMagnitude(), 1.0f, 1e-5f);
    }
    float angle = 0.0f;
    Vector3 axis;
    // The axis comes back with unit length, (0, 0, -1) for an input of (0, 0, -2).
    Quaternion::AngleAxis(70.0f, {0, 0, -2}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::Back()));
    // Every axis describes a turn of 0 degrees, so just the angle is checked.
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
}

TEST(QuaternionTest, EulerComposesZThenXThenY) {
    const std::vector<Vector3> angles = {
        {0, 0, 0},   {90, 0, 0},   {0, 90, 0},    {0, 0, 90},      {90, 90, 0},
        {0, 90, 90}, {30, 45, 60}, {-20, 170, 5}, {89, -135, 270}, {200, 10, -45},
    };
    const std::vector<Vector3> probes = {Vector3::Forward(), Vector3::Up(), Vector3::Right(), {1, 2, 3}};
    for (const auto& e : angles) {
        const Quaternion q = Quaternion::Euler(e);
        EXPECT_TRUE(SameRotation(q, ExplicitZXY(e.x, e.y, e.z), 1e-3f)) << e;
        // With a tolerance of 0 the two overloads pass only if Angle reports exactly 0 between
        // them.
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(e.x, e.y, e.z), 0.0f)) << e;
        // The vector is turned three times in sequence here, so this also checks that multiplying
        // quaternions means applying one rotation after another.
        for (const auto& v : probes) {
            // Z applied first, then X, then Y.
            const Vector3 stepwise =
                Quaternion::AngleAxis(e.y, Vector3::Up()) *
                (Quaternion::AngleAxis(e.x, Vector3::Right()) * (Quaternion::AngleAxis(e.z, Vector3::Forward()) * v));
            EXPECT_TRUE(Near(q * v, stepwise)) << e << " applied to " << v;
        }
    }
    // Hand-checked results that distinguish the order.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down()));   // pitch down
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right()));  // yaw right
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up()));       // roll
    // X takes forward to down, and yaw leaves down alone. With Y first, forward would go to right
    // and stay there under X.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down()));  // X before Y
    // Z takes up to left, then Y takes left to forward. In the reverse order Y would leave up
    // alone and the result would be left.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::Up(), Vector3::Forward()));    // Z before Y
    // Z takes up to left, which X does not move. With X first the result would be forward.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::Up(), Vector3::Left()));
}

TEST(QuaternionTest, EulerAnglesRoundTripWrappedInto0To360) {
    struct C {
        Vector3 in, expected;
    };
    // One rotation has several Euler triples, so the expected column fixes which one is returned.
    // Pitch comes back between -90 and 90 before wrapping, that is in [0, 90] or [270, 360), while
    // yaw and roll use the full circle. For (100, 30, 40) that means (180 - 100, 30 + 180, 40 +
    // 180) = (80, 210, 220).
    const std::vector<C> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{30, 200, 350}, {30, 200, 350}},
        {{80, 170, 10}, {80, 170, 10}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{-45, -45, -45}, {315, 315, 315}},
        {{360, 720, -360}, {0, 0, 0}},
        {{0, -0.01f, 0}, {0, 359.99f, 0}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
        // Pitch beyond 90 comes back as the equivalent (180 - x, y + 180, z + 180).
        {{120, 0, 0}, {60, 180, 180}},
        {{100, 30, 40}, {80, 210, 220}},
        {{180, 0, 0}, {0, 180, 180}},
        // Gimbal poles: roll is folded into yaw (y - z at +90, y + z at -90).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{270, 0, 45}, {270, 45, 0}},
        {{89.9f, 10, 20}, {89.9f, 10, 20}},  // close to the pole but not on it
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 back = q.EulerAngles();
        EXPECT_TRUE(EulerNear(back, c.expected)) << "Euler" << c.in;
        // Rebuilding from the returned angles shows that they describe the same rotation even
        // where they differ from the input.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 1e-2f)) << "Euler" << c.in;
    }
}

TEST(QuaternionTest, EulerAnglesSweepStaysInRangeAndReproducesTheRotation) {
    for (int xi = -12; xi <= 12; ++xi)
        for (int yi = -8; yi <= 8; ++yi)
            for (int zi = -6; zi <= 6; ++zi) {
                // Pitch and roll cover -180 to 180 and yaw -360 to 360, 25 * 17 * 13 = 5525
                // combinations. The steps of 15 hit both poles at -90 and 90 exactly.
                const float x = 15.0f * float(xi), y = 45.0f * float(yi), z = 30.0f * float(zi);
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.EulerAngles();
                for (int i = 0; i < 3; ++i) {
                    // Fatal assertions stop the sweep at its first failure instead of reporting
                    // thousands. The range is half-open, so a full turn must come back as 0.
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                // The tolerance is twice that of the table test above, which leaves room for
                // rounding near the poles.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-2f)) << x << " " << y << " " << z;
            }
}

TEST(QuaternionTest, LookRotation) {
    struct C {
        Vector3 forward, up;
    };
    // Forward vectors need not have unit length, and up is a hint that need not be perpendicular
    // to forward.
    const std::vector<C> cases = {
        {Vector3::Forward(), Vector3::Up()},
        {Vector3::Right(), Vector3::Up()},
        {Vector3::Back(), Vector3::Up()},
        {{1, 1, 1}, Vector3::Up()},
        {{0, -3, 4}, Vector3::Up()},
        {{-2, 0.5f, -7}, {0.3f, 1, 0}},
        {Vector3::Forward(), Vector3::Right()},
        {Vector3::Up(), Vector3::Up()},  // forward parallel to up
        {Vector3::Down(), Vector3::Up()},
        {{0, 0, 5}, Vector3::Zero()},  // zero up
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_NEAR(q.SqrMagnitude(), 1.0f, 1e-5f);
        // Forward is matched exactly in every case, even when up is parallel to it or zero; up
        // decides the roll alone.
        EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized())) << c.forward << " up " << c.up;
        const Vector3 right = q * Vector3::Right();
        const Vector3 up = q * Vector3::Up();
        EXPECT_NEAR(Vector3::Dot(right, c.forward.Normalized()), 0.0f, 1e-4f);
        // Unless degenerate, the local up lies in the plane of forward and the requested up,
        // on the requested side.
        if (Vector3::Cross(c.up, c.forward).SqrMagnitude() > 1e-6f) {
            EXPECT_NEAR(Vector3::Dot(right, c.up.Normalized()), 0.0f, 1e-4f);
            // Being perpendicular is not enough: a frame rolled by 180 degrees also passes the
            // check on right, but its up points the wrong way.
            EXPECT_GT(Vector3::Dot(up, c.up), 0.0f);
        }
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::AngleAxis(90, Vector3::Up())));
    // A turn of 90 around forward takes right to up, so -90 takes up to right, which is the
    // requested up direction.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()),
                             Quaternion::AngleAxis(-90, Vector3::Forward())));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()) * Vector3::Up(), Vector3::Right()));
    // A zero vector gives no direction to look in, and the result is exactly the identity.
    EXPECT_TRUE(Quaternion::ExactlyEqual(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));
    // Euler(20, 30, 0) has no roll, so its forward direction and the default up are enough to
    // rebuild it. With a roll this would not hold.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Quaternion::Euler(20, 30, 0) * Vector3::Forward()),
                             Quaternion::Euler(20, 30, 0)));
}

TEST(QuaternionTest, FromToRotation) {
    struct C {
        Vector3 from, to;
    };
    // For opposite vectors the cross product is zero and gives no axis, so another perpendicular
    // one has to be found. Three pairs along different axes guard against a fallback axis that
    // happens to be parallel to the input.
    const std::vector<C> cases = {
        {Vector3::Forward(), Vector3::Right()},
        {Vector3::Up(), {1, 1, 0}},
        {Vector3::Forward(), Vector3::Back()},
        {Vector3::Right(), Vector3::Left()},
        {Vector3::Up(), Vector3::Down()},
        {{1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3}, {-3, 0.5f, 2}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized())) << c.from << " -> " << c.to;
        // Mapping one vector to another leaves a twist around the target free. Requiring the turn
        // to equal the angle between the vectors rules that twist out.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    // A zero vector has no direction, so no rotation is made.
    EXPECT_TRUE(
        Quaternion::ExactlyEqual(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity()));
}

TEST(QuaternionTest, SlerpLerpAndRotateTowards) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
    struct C {
        float t;
        float expectedDeg;
    };
    // t is clamped to [0, 1]: 2 ends at 90 degrees and -1 stays at 0.
    for (const C c :
         std::vector<C>{{0.0f, 0.0f}, {0.5f, 45.0f}, {0.25f, 22.5f}, {1.0f, 90.0f}, {2.0f, 90.0f}, {-1.0f, 0.0f}}) {
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, c.t), Quaternion::AngleAxis(c.expectedDeg, Vector3::Up())))
            << "t=" << c.t;
    }
    // Unclamped, t = 2 continues past b to twice its 90 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::Up())));
    // Shortest path: -b is the same rotation as b, and yaw 270 is yaw -90.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, -b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    // The short way covers 90 degrees, so halfway is -45. The long way would give 135.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 270, 0), 0.5f),
                             Quaternion::AngleAxis(-45, Vector3::Up())));
    // With arbitrary ends there is no simple expected value, so the midpoint is checked by being
    // equally far from both.
    const Quaternion mid = Quaternion::Slerp(Quaternion::Euler(10, 20, 30), Quaternion::Euler(50, 80, -20), 0.5f);
    EXPECT_NEAR(Quaternion::Angle(mid, Quaternion::Euler(10, 20, 30)),
                Quaternion::Angle(mid, Quaternion::Euler(50, 80, -20)), 1e-2f);
    EXPECT_NEAR(mid.SqrMagnitude(), 1.0f, 1e-5f);
    // At 0.5 a normalized linear blend agrees with Slerp by symmetry. At 0.3 it need not, so the
    // next line checks just the unit length.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    EXPECT_NEAR(Quaternion::Lerp(a, b, 0.3f).SqrMagnitude(), 1.0f, 1e-5f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::AngleAxis(30, Vector3::Up())));
    // The step is larger than the 90 degrees that remain, so the rotation stops at b instead of
    // passing it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 300.0f), b));
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(b, -b), 0.0f, 1e-3f);
}

TEST(QuaternionTest, InverseProductAndEquality) {
    const Quaternion q = Quaternion::Euler(25, -70, 130);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity(), 1e-3f));
    // The member form must undo the rotation just as the static form does above.
    EXPECT_TRUE(Near(q.Inverse() * (q * Vector3{1, 2, 3}), {1, 2, 3}));
    const Quaternion r = Quaternion::Euler(-5, 15, 40);
    // The product applies its right factor first, so q * r means r, then q.
    EXPECT_TRUE(Near((q * r) * Vector3::Forward(), q * (r * Vector3::Forward())));
    EXPECT_TRUE(q == q);
    EXPECT_FALSE(q == r);
    EXPECT_FALSE(q == -q);  // usual engine convention: == is a dot-product test
    // This is the type's own static function, not the helper with a tolerance in degrees defined
    // above.
    EXPECT_TRUE(Quaternion::SameRotation(q, -q));
    EXPECT_TRUE(SameRotation(Quaternion(0, 0, 0, 2).Normalized(), Quaternion::Identity(), 0.0f));
    // A quaternion of length 0 cannot be scaled to length 1. It becomes exactly the identity,
    // which avoids a division by zero.
    EXPECT_TRUE(Quaternion::ExactlyEqual(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity()));
}

}  // namespace
}  // namespace engine
