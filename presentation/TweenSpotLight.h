#pragma once
// A tween of a spot light's cone angle (degrees), on the light of its own object.

#include "engine/render/Light.h"
#include "engine/ui/Tween.h"

class TweenSpotLight final : public engine::TweenBetween<float> {
    TESSVALE_COMPONENT(TweenSpotLight)
public:
    engine::Ref<engine::Light> mLight;  // found on first use

    TweenSpotLight() : TweenBetween(45.0f, 45.0f) {}

    // Starts a tween on `object` from its light's current angle to `to`; with a duration of
    // zero or less the angle is set at once and the tween left disabled.
    static TweenSpotLight* Begin(engine::GameObject* object, float duration, float to);

    float value();
    void SetValue(float degrees);
    void SetStartToCurrentValue() { from = value(); }
    void SetEndToCurrentValue() { to = value(); }
    void SetCurrentValueToStart() { SetValue(from); }
    void SetCurrentValueToEnd() { SetValue(to); }

protected:
    void OnUpdate(float t) override;

private:
    engine::Light* Target();
};
