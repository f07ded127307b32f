/*
 * Switches all the cameras off before turning the named one on, so at most one of them is active
 * and tagged "MainCamera".
 */
#include "presentation/CameraController.h"

using namespace engine;

void CameraController::Reflect(FieldVisitor& v) {
    v("shoulderCam", shoulderCam);
    v("plowCam", plowCam);
    v("closeCam", closeCam);
    v("highCam", highCam);
}

void CameraController::ChangeCamera(const std::string& camName) {
    const std::pair<const char*, Camera*> cameras[] = {
        {"shoulder", shoulderCam.Get()}, {"plow", plowCam.Get()}, {"close", closeCam.Get()}, {"high", highCam.Get()}};
    for (const auto& [name, camera] : cameras) {
        if (!camera) continue;
        camera->gameObject()->SetActive(false);
        camera->gameObject()->SetTag("Untagged");
    }
    for (const auto& [name, camera] : cameras) {
        // Unset cameras are skipped, so choosing one of them by name leaves the rest off.
        if (!camera || camName != name) continue;
        camera->gameObject()->SetActive(true);
        camera->gameObject()->SetTag("MainCamera");
    }
}
