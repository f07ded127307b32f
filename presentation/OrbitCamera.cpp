/*
 * Keeps a yaw `x`, a pitch `y` and a distance, and turns them into a local pose around the target.
 * Start goes through ResetCamera, which reads the angles from the start point and raises `force`,
 * so the next LateUpdate poses the camera even while interaction is off. After that the pose is
 * rewritten only on frames with a drag on the surface, once the touches have changed the angles or
 * the distance.
 */
#include "presentation/OrbitCamera.h"

#include <algorithm>
#include <vector>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

void OrbitCamera::Reflect(FieldVisitor& v) {
    v("target", target);
    v("startPoint", startPoint);
    v("distance", distance);
    v("xSpeed", xSpeed);
    v("ySpeed", ySpeed);
    v("yMinLimit", yMinLimit);
    v("yMaxLimit", yMaxLimit);
    v("distanceMin", distanceMin);
    v("distanceMax", distanceMax);
    v("distanceSpeed", distanceSpeed);
    v("dragDetector", dragDetector);
    v("interactionEnabled", interactionEnabled);
}

void OrbitCamera::Start() { ResetCamera(); }

float OrbitCamera::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most, and only beyond 360 either way: -370 becomes -10, but 350 stays
    // 350 and then clamps to `max`.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void OrbitCamera::ResetCamera() {
    if (GameObject* dozer = GameObject::Find("Dozer"))
        transform()->SetParent(dozer->transform(), false);
    else
        Log::Warn("OrbitCamera: no object named 'Dozer' to follow");
    if (startPoint) {
        transform()->SetLocalPosition(startPoint->localPosition());
        transform()->SetLocalRotation(startPoint->localRotation());
    }
    // Replaces the distance set in the scene; the forced LateUpdate still clamps it to the limits.
    distance = 9.0f;
    // Read back from the transform, so without a start point the present rotation is kept.
    const Vector3 angles = transform()->localEulerAngles();
    x = angles.y;
    y = angles.x;
    rigidbody = GetComponent<Rigidbody>();
    if (rigidbody) rigidbody->SetFreezeRotation(true);
    force = true;
}

void OrbitCamera::ApplyPose() {
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quaternion r = Quaternion::Euler(y, x, 0.0f);
    transform()->SetLocalRotation(r);
    // A local position, which fits the camera's own only while both have the same parent.
    const Vector3 offset = target ? target->localPosition() : Vector3::Zero();
    transform()->SetLocalPosition(r * Vector3(0.0f, 0.0f, -distance) + offset);
}

void OrbitCamera::LateUpdate() {
    if (force) {
        distance = std::clamp(distance, distanceMin, distanceMax);
        ApplyPose();
        force = false;
    }
    if (!interactionEnabled) return;
    if (!target || !dragDetector || !dragDetector->dragging) return;
    // Only fingers dragging on the surface count: one orbits, two pinch.
    std::vector<Touch> touches;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const auto& fingers = dragDetector->fingers();
        // If `dragging` is set with no fingers listed, all touches count.
        if (fingers.empty() || std::find(fingers.begin(), fingers.end(), touch.fingerId) != fingers.end())
            touches.push_back(touch);
    }
    if (touches.empty()) return;
    const float w = float(std::max(1, CurrentScreenSize().x));
    if (touches.size() > 1) {
        const Touch a = touches[0], b = touches[1];
        const float previous = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).Magnitude();
        const float current = (a.position - b.position).Magnitude();
        // Spreading the fingers brings the camera closer: 100 pixels wider on a 1000-pixel screen
        // at speed 5 takes 5 off the distance.
        distance = std::clamp(distance + distanceSpeed * (previous - current) * (10.0f / w), distanceMin, distanceMax);
    } else {
        const Vector2 d = touches[0].deltaPosition;
        x += d.x * xSpeed * distance * (10.0f / w);
        // Unlike yaw, pitch does not scale with the distance: at 1080 wide and speed 120, a `d.y`
        // of 9 takes off 10 degrees. ApplyPose clamps the result.
        y -= d.y * ySpeed * (10.0f / w);
    }
    ApplyPose();
    force = false;
}
