/*
 * Builds and takes apart 4x4 transforms that act on column vectors, with the translation in the
 * last column. The elements lie column by column in m, so m[0..2], m[4..6] and m[8..10] are the X,
 * Y and Z axes that the decomposition methods read. Placement matrices start from Rotate, and the
 * view matrix is the inverse of such a placement. Both projections map the near plane to depth -1
 * and the far plane to +1.
 */
#include "engine/core/math/Matrix4x4.h"

#include <cmath>

namespace engine {

// Expects a unit quaternion, as nothing is normalized here. For 90 degrees about Y, yy and wy are
// both 1, so r(0, 2) is 1 and r(2, 2) is 0: +Z turns to +X. Elements not assigned must already be
// zero from the default constructor.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r;
    r(0, 0) = 1.0f - (yy + zz);
    r(0, 1) = xy - wz;
    r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;
    r(1, 1) = 1.0f - (xx + zz);
    r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;
    r(2, 1) = yz + wx;
    r(2, 2) = 1.0f - (xx + yy);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
    Matrix4x4 r = Rotate(rot);
    // Scaling whole columns equals Rotate * Scale, so a point is scaled first, then rotated, then
    // moved.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = pos.x;
    r(1, 3) = pos.y;
    r(2, 3) = pos.z;
    return r;
}

// zNear and zFar must differ and aspect must not be zero. With planes 1 and 3, row 2 computes 2z -
// 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    const float invRange = 1.0f / (zFar - zNear);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) * invRange;
    r(2, 3) = -2.0f * zFar * zNear * invRange;
    r(3, 2) = 1.0f;  // w_clip = +z_view (left-handed, looking down +Z)
    return r;
}

// Each pair of limits must differ. For left 0 and right 800, x is multiplied by 0.0025 and shifted
// by -1, so 800 lands on 1. The bottom row stays that of Identity, so w remains 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = Identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// Places an object at from with its +Z towards to; ViewLookAt gives the opposite, world-to-camera
// mapping.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

Matrix4x4 Matrix4x4::ViewLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // Inverse of the rigid camera-to-world transform: R^T and -R^T * eye.
    const Matrix4x4 rot = Rotate(Quaternion::LookRotation(target - eye, up));
    // The transpose of a pure rotation is its inverse. An eye at (0, 0, -10) looking at the origin
    // gets translation z = 10, which puts the origin 10 units ahead.
    Matrix4x4 r = rot.Transpose();
    const Vector3 t = r.MultiplyVector(eye);
    r(0, 3) = -t.x;
    r(1, 3) = -t.y;
    r(2, 3) = -t.z;
    return r;
}

float Matrix4x4::Determinant() const {
    const float* a = m;
    // The s terms are 2x2 minors of the first two columns and the c terms those of the last two;
    // each s is paired with its complementary c.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion via 2x2 sub-determinants (works on either storage order since
    // inverse(transpose(A)) == transpose(inverse(A))). Computed in double for accuracy.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    const double s0 = a[0] * a[5] - a[4] * a[1];
    const double s1 = a[0] * a[6] - a[4] * a[2];
    const double s2 = a[0] * a[7] - a[4] * a[3];
    const double s3 = a[1] * a[6] - a[5] * a[2];
    const double s4 = a[1] * a[7] - a[5] * a[3];
    const double s5 = a[2] * a[7] - a[6] * a[3];
    const double c5 = a[10] * a[15] - a[14] * a[11];
    const double c4 = a[9] * a[15] - a[13] * a[11];
    const double c3 = a[9] * a[14] - a[13] * a[10];
    const double c2 = a[8] * a[15] - a[12] * a[11];
    const double c1 = a[8] * a[14] - a[12] * a[10];
    const double c0 = a[8] * a[13] - a[12] * a[9];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // A zero matrix tells the caller that there is no inverse. The test is exact, without a
    // tolerance, so very small scales still invert: a uniform 0.001 has a determinant near 1e-9.
    if (det == 0.0 || !std::isfinite(det)) return Zero();
    const double inv = 1.0 / det;

    double b[16];
    // b is the adjugate divided by the determinant. For a uniform scale of 2, a[5] * c5 is 4 and
    // det is 8, so b[0] is 0.5.
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;

    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(b[i]);
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    const float w = r.w;
    // A w of 0 has no finite point, so the coordinates are returned undivided. Affine matrices
    // give w = 1.
    if (w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / w, r.y / w, r.z / w};
}

// Column lengths are never negative, so a scale of -2 is reported as 2.
Vector3 Matrix4x4::LossyScale() const {
    return {Vector3{m[0], m[1], m[2]}.Magnitude(), Vector3{m[4], m[5], m[6]}.Magnitude(),
            Vector3{m[8], m[9], m[10]}.Magnitude()};
}

// For a TRS matrix these columns are the rotated Z and Y axes, stretched by their scale. The X
// column is not consulted.
Quaternion Matrix4x4::GetRotation() const {
    const Vector3 forward = Vector3{m[8], m[9], m[10]};
    const Vector3 up = Vector3{m[4], m[5], m[6]};
    return Quaternion::LookRotation(forward, up);
}

}  // namespace engine
