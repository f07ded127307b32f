#pragma once
// Lights: one directional light (the sun; shadows within the quality settings' shadow
// distance), spot lights with a cone angle and point lights, up to a few of each.

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"

namespace engine {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
    TESSVALE_COMPONENT(Light)

public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;      // spot and point
    float spotAngle = 30.0f;  // full cone angle, degrees
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.8f;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

}  // namespace engine
