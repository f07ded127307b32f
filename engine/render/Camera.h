#pragma once
// A perspective (or orthographic) view of the scene. The active camera is the enabled one
// on the object tagged "MainCamera", else the first enabled camera. A camera with a target
// texture draws into it instead of the window.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component {
    TESSVALE_COMPONENT(Camera)

public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Sky colour at the horizon (the skybox fades to a deeper tone overhead) or the flat
    // clear colour with SolidColor.
    Color backgroundColor{0.63f, 0.79f, 0.93f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, metres
    float depth = 0.0f;             // cameras draw in increasing depth
    std::shared_ptr<RenderTexture> targetTexture;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // The active camera, or null.
    static Camera* main();

    // Size of what the camera draws into: its target texture, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Screen points are in pixels from the bottom-left corner; z is metres in front.
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
};

}  // namespace engine
