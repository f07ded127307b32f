/*
 * On each update, places its element at the target's local x and y times the scale, keeping its
 * own z.
 */
#include "presentation/ScaledFollow.h"

using namespace engine;

void ScaledFollow::Update() {
    if (!followTarget || !mRectTransform) return;
    const Vector3 anchored = followTarget->localPosition();
    const Vector3 own = mRectTransform->localPosition();
    mRectTransform->SetLocalPosition(Vector3(anchored.x * scaleAmount, anchored.y * scaleAmount, own.z));
}
