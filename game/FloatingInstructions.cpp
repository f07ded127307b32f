/*
 * Turns a world sign along the camera's horizontal line of sight, keeps it over an optional
 * target, and shows or hides it by running one scale tween forward or back.
 */
#include "game/FloatingInstructions.h"

#include "engine/render/Camera.h"

using namespace engine;

void FloatingInstructions::Start() {
    showTween = GetComponent<TweenScale>();
    // The sign's own scale becomes the tween's end, so it is read before Hide starts the tween.
    if (showTween) showTween->to = transform()->localScale();
    Hide();
}

void FloatingInstructions::Show() {
    if (showTween) showTween->PlayForward();
}

void FloatingInstructions::Hide() {
    if (showTween) showTween->PlayReverse();
}

void FloatingInstructions::Update() {
    if (Camera* camera = Camera::main()) {
        Vector3 facing = transform()->position() - camera->transform()->position();
        facing.y = 0.0f;
        // Straight above or below the camera the flattened vector is almost zero and gives no
        // direction, so the rotation stays.
        if (facing.SqrMagnitude() > 1e-6f)
            transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(facing),
                                                       Time::deltaTime() * damping));
    }
    if (followTarget) {
        const Vector3 target = followTarget->position();
        transform()->SetPosition({target.x, transform()->position().y, target.z});
    }
}
