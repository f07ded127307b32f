/*
 * Checks the 4x4 matrix from its memory layout up to camera and projection matrices. A shared
 * table of position, rotation and scale cases is built into matrices, which are compared with the
 * separate products, with direct quaternion math and with their inverses. The projection tests fix
 * the conventions a renderer depends on: view space looks along +Z and depth maps to -1 at the
 * near plane and +1 at the far plane.
 */
#include "engine/core/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/MathFormat.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    if (Vector3::Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected, float tol = 1e-4f) {
    // The index runs over the flat storage, so the first element out of tolerance ends the
    // comparison and both matrices are printed.
    for (int i = 0; i < 16; ++i)
        if (Mathf::Abs(actual[i] - expected[i]) > tol)
            return ::testing::AssertionFailure() << actual << "\n is not within " << tol << " of\n" << expected;
    return ::testing::AssertionSuccess();
}

struct TrsCase {
    Vector3 pos;
    Vector3 euler;
    Vector3 scale;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<TrsCase>& TrsCases() {
    static const std::vector<TrsCase> cases = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},         {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
        {{-5, 0.5f, 12}, {30, 45, 60}, {2, 3, 4}}, {{100, -200, 50}, {-80, 170, 10}, {0.1f, 0.5f, 10}},
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},  // mirrored
        {{3, 3, 3}, {90, 0, 0}, {1, 1, 1}},  // gimbal pitch
    };
    return cases;
}

TEST(Matrix4x4Test, StorageIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    // Element (row, col) is stored at m[col * 4 + row], which puts the translation, column 3, at
    // indices 12 to 14.
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);  // (row, col)
    EXPECT_TRUE(t.GetColumn(3) == Vector4(1, 2, 3, 1));
    // The trailing 1 is the x translation, not part of the identity.
    EXPECT_TRUE(t.GetRow(0) == Vector4(1, 0, 0, 1));
    EXPECT_TRUE(Matrix4x4::Identity().IsIdentity());
    Matrix4x4 m = Matrix4x4::Identity();
    m.SetRow(1, {5, 6, 7, 8});
    EXPECT_EQ(m(1, 2), 7.0f);
    EXPECT_EQ(m.m[2 * 4 + 1], 7.0f);
    EXPECT_TRUE(m.Transpose().GetColumn(1) == Vector4(5, 6, 7, 8));
}

TEST(Matrix4x4Test, TrsMatchesComponentsAndInverseRoundTrips) {
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 7, 2.5f}};
    for (const auto& c : TrsCases()) {
        const Quaternion r = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, r, c.scale);
        // Factors apply from right to left: scale first, then rotation, then translation. Another
        // order would scale or rotate the offset as well.
        EXPECT_TRUE(Near(m, Matrix4x4::Translate(c.pos) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(c.scale)));
        const Matrix4x4 inv = m.Inverse();
        EXPECT_TRUE(Near(m * inv, Matrix4x4::Identity(), 1e-4f)) << "pos " << c.pos << " euler " << c.euler;
        EXPECT_TRUE(Near(inv * m, Matrix4x4::Identity(), 1e-4f)) << "pos " << c.pos << " euler " << c.euler;
        // Elements reach 200 in this table and go through two inversions, so rounding needs a
        // wider tolerance.
        EXPECT_TRUE(Near(inv.Inverse(), m, 1e-2f));
        for (const auto& p : points) {
            const Vector3 world = m.MultiplyPoint3x4(p);
            // The same point is computed without a matrix. MultiplyPoint must agree because the
            // bottom row is (0, 0, 0, 1) and its divide is by 1, while MultiplyVector leaves the
            // position out.
            EXPECT_TRUE(Near(world, c.pos + r * Vector3::Scale(c.scale, p), 1e-3f));
            EXPECT_TRUE(Near(m.MultiplyPoint(p), world, 1e-3f));
            EXPECT_TRUE(Near(inv.MultiplyPoint3x4(world), p, 1e-3f)) << "point " << p;
            EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(c.scale, p), 1e-3f));
        }
        EXPECT_TRUE(Near(m.GetPosition(), c.pos));
        // A mirrored matrix has no unique split into rotation and scale: scale (-1, 1, 1) without
        // rotation equals scale (1, -1, 1) with a half turn around z. That case is left out.
        if (c.scale.x > 0) {
            EXPECT_TRUE(Near(m.LossyScale(), c.scale, 1e-3f));
            EXPECT_LE(Quaternion::Angle(m.GetRotation(), r), 1e-2f);
        }
        const float det = m.Determinant();
        // Rotation contributes 1 and translation nothing, so the determinant is the product of the
        // scales: 2 * 3 * 4 = 24, and -1 for the mirrored case.
        EXPECT_NEAR(det, c.scale.x * c.scale.y * c.scale.z, 1e-3f * Mathf::Abs(det) + 1e-4f);
    }
}

TEST(Matrix4x4Test, GeneralInverseAndSingular) {
    // A non-affine matrix (projective bottom row).
    Matrix4x4 m;
    // Filled column by column, so the bottom row is indices 3, 7, 11 and 15: (0.5, 0, 1, 2). An
    // inverse that assumes (0, 0, 0, 1) there would fail.
    const float values[16] = {2, 0, 1, 0.5f, 1, 3, 0, 0, 0, 1, 4, 1, 1, 2, 0, 2};
    for (int i = 0; i < 16; ++i) m.m[i] = values[i];
    EXPECT_TRUE(Near(m * m.Inverse(), Matrix4x4::Identity(), 1e-5f));
    // A zero scale on y makes the determinant 0. The inverse is then exactly the zero matrix
    // instead of infinities or NaN.
    EXPECT_TRUE(Matrix4x4::ExactlyEqual(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4::Zero()));
}

TEST(Matrix4x4Test, PerspectiveMapsLeftHandedViewToGlClipSpace) {
    const float n = 0.5f, f = 100.0f;
    // The field of view is vertical and in degrees, followed by width over height. MultiplyPoint
    // divides by w, so its results below are already normalized device coordinates.
    const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, n, f);
    // View space looks down +Z: near plane -> NDC z = -1, far plane -> +1.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, n}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, f}).z, 1.0f, 1e-4f);
    EXPECT_GT((p * Vector4(0, 0, 10, 1)).w, 0.0f);  // in front of the camera: w > 0
    // The top edge of the frustum at distance d is at y = d * tan(fov / 2) -> NDC y = 1.
    const float d = 10.0f;
    // Half of the 60 degree field of view, giving about 5.77 at distance 10. The right edge is
    // wider by the aspect ratio.
    const float halfH = d * std::tan(30.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(p.MultiplyPoint({0, halfH, d}).y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({halfH * 16.0f / 9.0f, 0, d}).x, 1.0f, 1e-4f);
    // +X right stays right, +Y up stays up.
    EXPECT_GT(p.MultiplyPoint({1, 1, 5}).x, 0.0f);
    EXPECT_GT(p.MultiplyPoint({1, 1, 5}).y, 0.0f);

    // The arguments are left, right, bottom, top, near and far. Opposite corners of that box map
    // to -1 and +1, and z = 6, halfway between 1 and 11, maps to 0.
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -3, 1}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 3, 11}), {1, 1, 1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 6}), {0, 0, 0}));
}

TEST(Matrix4x4Test, LookAtAndViewMatrix) {
    const Vector3 eye{0, 5, -10}, target{0, 0, 0};
    // LookAt places the camera in the world, so it maps camera space to world space. ViewLookAt is
    // its inverse.
    const Matrix4x4 camToWorld = Matrix4x4::LookAt(eye, target);
    EXPECT_TRUE(Near(camToWorld.GetPosition(), eye));
    EXPECT_TRUE(Near(camToWorld.MultiplyVector(Vector3::Forward()), (target - eye).Normalized()));
    // In view space the target, at a distance of sqrt(5 * 5 + 10 * 10), lands at about (0, 0,
    // 11.18).
    const Matrix4x4 view = Matrix4x4::ViewLookAt(eye, target);
    EXPECT_TRUE(Near(view, camToWorld.Inverse(), 1e-4f));
    // The target is straight ahead of the camera, on +Z in view space.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(target), {0, 0, (target - eye).Magnitude()}));
}

}  // namespace
}  // namespace engine
