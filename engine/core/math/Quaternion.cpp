#include "engine/core/math/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// Quaternion from an orthonormal rotation matrix given as rows (m[row][col]).
// Shepperd's method: pick the largest diagonal term for numerical stability.
Quaternion FromRotationMatrix(const float m[3][3]) {
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;  // s = 4w
        q.w = 0.25f * s;
        q.x = (m[2][1] - m[1][2]) / s;
        q.y = (m[0][2] - m[2][0]) / s;
        q.z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;  // s = 4x
        q.w = (m[2][1] - m[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;  // s = 4y
        q.w = (m[0][2] - m[2][0]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;  // s = 4z
        q.w = (m[1][0] - m[0][1]) / s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q.Normalized();
}

// Wraps an angle in degrees into [0, 360) and returns it as float, making sure
// float rounding never yields exactly 360 and -0 is reported as 0.
float WrapDegrees360(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f || f <= 0.0f) f = 0.0f;
    return f;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const float mag = axis.Magnitude();
    if (!(mag > Vector3::kEpsilon)) return Identity();
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / mag;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // q = qY * qX * qZ, expanded.
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
    // Work in double: the pole test and atan2 of small numbers benefit from it.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(n > 1e-12)) return Vector3::Zero();
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;

    // Rotation matrix elements (row, col) of R = Ry * Rx * Rz:
    //   r12 = -sin(x)            r02 = sin(y) cos(x)   r22 = cos(y) cos(x)
    //   r10 = cos(x) sin(z)      r11 = cos(x) cos(z)
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);

    const double cosX = std::sqrt(r02 * r02 + r22 * r22);
    double ex, ey, ez;
    if (cosX > 1e-6) {
        ex = std::atan2(-r12, cosX);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: pitch is +-90 and yaw/roll share one axis. Report roll = 0.
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double r01 = 2.0 * (qx * qy - qw * qz);
        ez = 0.0;
        if (-r12 > 0.0) {
            // x = +90: r00 = cos(y - z), r01 = sin(y - z)
            ex = 3.14159265358979323846 * 0.5;
            ey = std::atan2(r01, r00);
        } else {
            // x = -90: r00 = cos(y + z), r01 = -sin(y + z)
            ex = -3.14159265358979323846 * 0.5;
            ey = std::atan2(-r01, r00);
        }
    }
    constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
    return {WrapDegrees360(ex * kRad2Deg), WrapDegrees360(ey * kRad2Deg), WrapDegrees360(ez * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    const Quaternion q = Normalized();
    const float w_ = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angleDeg = 2.0f * std::acos(w_) * Mathf::Rad2Deg;
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - w_ * w_));
    if (s < 1e-6f) {
        angleDeg = 0.0f;
        axis = Vector3::Right();
        return;
    }
    axis = Vector3{q.x / s, q.y / s, q.z / s}.Normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vector3 right = Vector3::Cross(upwards, f);
    const float rightSqr = right.SqrMagnitude();
    if (rightSqr < 1e-12f) {
        // Up is zero or parallel to forward: no roll information, take the shortest arc.
        return FromToRotation(Vector3::Forward(), f);
    }
    right = right / std::sqrt(rightSqr);
    const Vector3 up = Vector3::Cross(f, right);
    // Columns of the rotation matrix are the local axes: right, up, forward.
    const float m[3][3] = {{right.x, up.x, f.x}, {right.y, up.y, f.y}, {right.z, up.z, f.z}};
    return FromRotationMatrix(m);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.Normalized();
    const Vector3 t = to.Normalized();
    if (f.SqrMagnitude() == 0.0f || t.SqrMagnitude() == 0.0f) return Identity();
    const float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite: 180 degrees around any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::Right(), f);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), f);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(f, t);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Normalized() const {
    const float mag = std::sqrt(SqrMagnitude());
    if (!(mag > 1e-12f)) return Identity();
    return {x / mag, y / mag, z / mag, w / mag};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = q.SqrMagnitude();
    if (!(n > 0.0f)) return Identity();
    if (Mathf::Abs(n - 1.0f) < 1e-6f) return {-q.x, -q.y, -q.z, q.w};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = Mathf::Min(Mathf::Abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    if (d > 1.0f - kEpsilon) return 0.0f;
    return std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float cosTheta = Dot(a, b);
    if (cosTheta < 0.0f) {  // take the shortest path
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9995f) {
        // Nearly parallel: normalized lerp is accurate and avoids dividing by ~0.
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(Mathf::Min(cosTheta, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Quaternion{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                      a.w + (sign * b.w - a.w) * t}
        .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
