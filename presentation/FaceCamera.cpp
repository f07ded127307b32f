/*
 * Turns toward the target each frame; without one, nothing changes.
 */
#include "presentation/FaceCamera.h"

void FaceCamera::Update() {
    if (targetCam) transform()->LookAt(targetCam->position());
}
