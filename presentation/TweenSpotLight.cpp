/*
 * Blends the cone angle of the light on its own object, looked up through Target and kept once
 * found. Without a light, reading gives 0 and setting does nothing.
 */
#include "presentation/TweenSpotLight.h"

using namespace engine;

Light* TweenSpotLight::Target() {
    if (!mLight) mLight = GetComponent<Light>();
    return mLight.Get();
}

float TweenSpotLight::value() {
    Light* light = Target();
    return light ? light->spotAngle : 0.0f;
}

void TweenSpotLight::SetValue(float degrees) {
    if (Light* light = Target()) light->spotAngle = degrees;
}

void TweenSpotLight::OnUpdate(float t) { SetValue(from * (1.0f - t) + to * t); }

TweenSpotLight* TweenSpotLight::Begin(GameObject* object, float duration, float to) {
    if (!object) return nullptr;
    auto* tween = object->GetComponent<TweenSpotLight>();
    if (!tween) tween = object->AddComponent<TweenSpotLight>();
    tween->duration = duration;
    // Read before the new play touches the light, so a Begin during a running tween goes on from
    // the angle reached.
    tween->from = tween->value();
    tween->to = to;
    tween->SetEnabled(true);
    if (duration <= 0.0f) {
        tween->Sample(1.0f);
        tween->SetEnabled(false);
    } else {
        tween->Play(true, true);
    }
    return tween;
}
