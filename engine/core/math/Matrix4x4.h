#pragma once
// 4x4 float matrix, COLUMN-MAJOR: m[col * 4 + row]. Data() can be uploaded to GL
// directly (glUniformMatrix4fv with transpose = GL_FALSE).
//
// Vectors are columns: M * v. Composition M = A * B applies B first, then A, so
// TRS(t, r, s) == Translate(t) * Rotate(r) * Scale(s).
//
// Projection convention (used by the renderer): the engine's view space is
// LEFT-HANDED, camera at the origin looking down +Z, +Y up, +X right. Perspective()
// and Ortho() map that view space to OpenGL clip space: after the divide by w,
// x and y in [-1, 1] and depth z in [-1, 1] with near -> -1, far -> +1; w_clip = z_view
// for perspective. (No Z flip is needed: +Z forward stays +Z into the screen.)

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
    // Column-major storage: element (row r, column c) is m[c * 4 + r].
    float m[16] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    // ---- element access ----
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    // Flat column-major index, 0..15.
    constexpr float& operator[](int index) { return m[index]; }
    constexpr float operator[](int index) const { return m[index]; }
    constexpr const float* Data() const { return m; }
    constexpr float* Data() { return m; }

    constexpr Vector4 GetColumn(int c) const { return {m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    constexpr Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    constexpr void SetColumn(int c, const Vector4& v) {
        m[c * 4 + 0] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }
    constexpr void SetRow(int r, const Vector4& v) {
        m[r] = v.x;
        m[4 + r] = v.y;
        m[8 + r] = v.z;
        m[12 + r] = v.w;
    }

    // ---- constants / constructors ----
    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity() {
        return {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    }
    static constexpr Matrix4x4 Translate(const Vector3& t) {
        Matrix4x4 r = Identity();
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        r.m[15] = 1.0f;
        return r;
    }
    // Rotation matrix of a (unit) quaternion.
    static Matrix4x4 Rotate(const Quaternion& q);
    // Translation * Rotation * Scale.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
    // Left-handed perspective projection to GL clip space (see the header comment).
    // fovYDeg is the full vertical field of view; aspect = width / height; 0 < zNear < zFar.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    // Left-handed orthographic projection to GL clip space: maps the view-space box
    // [left,right] x [bottom,top] x [zNear,zFar] to [-1,1]^3 (near -> -1).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Object-to-world matrix of an object at `from` whose +Z looks at `to`, keeping
    // its +Y close to `up` (TRS(from, LookRotation(to - from, up), One)). Its Inverse()
    // is the view matrix of a camera placed that way; see also ViewLookAt().
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::Up());
    // World-to-view matrix of a camera at `eye` looking at `target` (view space +Z forward).
    static Matrix4x4 ViewLookAt(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3::Up());

    // ---- operations ----
    constexpr Matrix4x4 operator*(const Matrix4x4& b) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += (*this)(row, k) * b(k, c);
                r(row, c) = s;
            }
        }
        return r;
    }
    constexpr Matrix4x4& operator*=(const Matrix4x4& b) {
        *this = *this * b;
        return *this;
    }
    constexpr Vector4 operator*(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }

    constexpr Matrix4x4 Transpose() const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r(row, c) = (*this)(c, row);
        return r;
    }
    float Determinant() const;
    // General 4x4 inverse. A singular matrix returns Zero().
    Matrix4x4 Inverse() const;
    static Matrix4x4 Inverse(const Matrix4x4& a) { return a.Inverse(); }
    static constexpr Matrix4x4 Transpose(const Matrix4x4& a) { return a.Transpose(); }

    // Transforms a point with the full matrix, including the projective divide by w.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Transforms a point by the affine part only (rotation/scale + translation, no divide).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Transforms a direction by the upper 3x3 (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // ---- decomposition (for TRS matrices without shear) ----
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Length of each basis column (always positive: a mirrored matrix loses its sign).
    Vector3 LossyScale() const;
    // Rotation part of a TRS matrix (scale removed).
    Quaternion GetRotation() const;
    constexpr bool IsIdentity() const {
        const Matrix4x4 id = Identity();
        for (int i = 0; i < 16; ++i)
            if (m[i] != id.m[i]) return false;
        return true;
    }

    // Approximate equality: every column equal per Vector4::operator==.
    constexpr bool operator==(const Matrix4x4& o) const {
        for (int c = 0; c < 4; ++c)
            if (!(GetColumn(c) == o.GetColumn(c))) return false;
        return true;
    }
    static constexpr bool ExactlyEqual(const Matrix4x4& a, const Matrix4x4& b) {
        for (int i = 0; i < 16; ++i)
            if (a.m[i] != b.m[i]) return false;
        return true;
    }
};

}  // namespace engine
