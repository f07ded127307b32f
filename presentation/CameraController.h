#pragma once
// Switches between four fixed cameras by name ("shoulder", "plow", "close", "high").

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"

class CameraController final : public engine::Behaviour {
    TESSVALE_COMPONENT(CameraController)
public:
    engine::Ref<engine::Camera> shoulderCam;
    engine::Ref<engine::Camera> plowCam;
    engine::Ref<engine::Camera> closeCam;
    engine::Ref<engine::Camera> highCam;

    void Reflect(engine::FieldVisitor& v) override;
    // Any other name leaves all four off and none tagged "MainCamera".
    void ChangeCamera(const std::string& camName);
};
