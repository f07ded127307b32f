/*
 * Exposes a light's settings to field visitors and keeps the light in the render registry while it
 * is enabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void Light::Reflect(FieldVisitor& v) {
    v("lightType", type);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
}

void Light::OnEnable() { RenderRegistry::Get().lights.Add(this); }
void Light::OnDisable() { RenderRegistry::Get().lights.Remove(this); }
// Keeps a light destroyed while enabled from leaving its pointer behind.
Light::~Light() { RenderRegistry::Get().lights.Remove(this); }

}  // namespace engine
