/*
 * Turns a camera's fields and transform into matrices, and converts points between world, viewport
 * and screen. Enabled cameras sit in the RenderRegistry, where main() looks for the active one.
 * Going out, a world point passes through the view and projection matrices to the 0..1 viewport
 * and then to pixels; going back, the inverse matrix yields a ray. Nothing is cached, so changed
 * fields count at the next call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

void Camera::Reflect(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
    v("clearFlags", clearFlags);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("depth", depth);
}

void Camera::OnEnable() { RenderRegistry::Get().cameras.Add(this); }
void Camera::OnDisable() { RenderRegistry::Get().cameras.Remove(this); }
// Removes again in case OnDisable did not run; the registry holds raw pointers and would keep a
// dangling one.
Camera::~Camera() { RenderRegistry::Get().cameras.Remove(this); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : RenderRegistry::Get().cameras.items()) {
        // Skipped even when tagged, since it does not draw to the window.
        if (camera->targetTexture) continue;
        if (camera->CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : CurrentScreenSize().x; }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : CurrentScreenSize().y; }
// A height of 0 is taken as 1, which avoids dividing by zero.
float Camera::aspect() const { return float(pixelWidth()) / float(std::max(1, pixelHeight())); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's placement without its scale, inverted.
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, so the depth range is never empty: near 0.3 with
    // far 0.2 gives far 0.31.
    const float nearPlane = std::max(nearClipPlane, 0.001f);
    const float farPlane = std::max(farClipPlane, nearPlane + 0.01f);
    if (orthographic) {
        // With size 5 and aspect 2 the view spans -10..10 by -5..5.
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // Avoids dividing by zero for a point level with the camera.
    const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    const Vector3 p = WorldToViewportPoint(position);
    return {p.x * float(pixelWidth()), p.y * float(pixelHeight()), p.z};
}

// Maps 0..1 to -1..1 (0.25 becomes -0.5) and unprojects that spot at depths -1 and 1, the near and
// far planes. The z passed in is not used. Orthographic rays are parallel, so each starts at its
// own near point.
Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).Inverse();
    const float x = viewportPoint.x * 2.0f - 1.0f, y = viewportPoint.y * 2.0f - 1.0f;
    const Vector3 nearPoint = inverse.MultiplyPoint({x, y, -1.0f});
    const Vector3 farPoint = inverse.MultiplyPoint({x, y, 1.0f});
    return Ray(orthographic ? nearPoint : transform()->position(), farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay({screenPoint.x / float(pixelWidth()), screenPoint.y / float(pixelHeight()), 0.0f});
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    const Ray ray = ScreenPointToRay(screenPoint);
    // z is the distance along the camera's forward axis, not along the ray.
    const float along = Vector3::Dot(ray.direction, transform()->forward());
    // If along is 0.5 and z is 10, the ray is followed for 20, which is 10 forward.
    return ray.GetPoint(along > 1e-6f ? screenPoint.z / along : screenPoint.z);
}

}  // namespace engine
