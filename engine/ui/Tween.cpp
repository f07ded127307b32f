/*
 * Moves a factor between 0 and 1 over time, eases it through the curve and passes it by way of
 * OnFactor to a subclass's OnUpdate, which writes the value to its target. Play and Sample apply a
 * value at once, but only Update advances the factor, reports a finished play and raises
 * onFinished. The stored factor is the one before easing, so a reversal carries on from the same
 * point.
 */
#include "engine/ui/Tween.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/math/Mathf.h"

namespace engine {

void Tween::Reflect(FieldVisitor& v) {
    v("duration", duration);
    v("curve", curve);
    v("ignoreTimeScale", ignoreTimeScale);
}

void Tween::Play(bool forward, bool fromStart) {
    direction_ = forward ? 1.0f : -1.0f;
    if (fromStart) factor_ = forward ? 0.0f : 1.0f;
    playing_ = true;
    OnFactor(curve.Evaluate(factor_), false);
}

// On a tween that has stopped at its end, this plays it back the other way.
void Tween::Toggle() { Play(direction_ < 0.0f, false); }

void Tween::ResetToBeginning() {
    playing_ = false;
    direction_ = 1.0f;
    Sample(0.0f);
}

void Tween::Sample(float factor) {
    factor_ = std::clamp(factor, 0.0f, 1.0f);
    OnFactor(curve.Evaluate(factor_), false);
}

void Tween::Update() {
    if (!playing_) return;
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // With a duration of 2, a 0.5 s frame moves the factor by 0.25. A duration of 0 or less jumps
    // straight to the end.
    factor_ = duration > 0.0f ? std::clamp(factor_ + direction_ * dt / duration, 0.0f, 1.0f)
                              : (direction_ > 0.0f ? 1.0f : 0.0f);
    const bool atEnd = direction_ > 0.0f ? factor_ >= 1.0f : factor_ <= 0.0f;
    OnFactor(curve.Evaluate(factor_), atEnd);
    if (atEnd) {
        // Cleared before the event, so a listener that calls Play keeps the tween running.
        playing_ = false;
        onFinished.Invoke();
    }
}

void TweenPosition::Reflect(FieldVisitor& v) {
    TweenBetween::Reflect(v);
    v("worldSpace", worldSpace);
}

void TweenPosition::OnUpdate(float t) {
    // Unclamped, so a curve may overshoot: an eased 1.1 from 0 to 100 gives 110.
    const Vector3 p = Vector3::LerpUnclamped(from, to, t);
    if (worldSpace)
        transform()->SetPosition(p);
    else
        transform()->SetLocalPosition(p);
}

void TweenScale::OnUpdate(float t) { transform()->SetLocalScale(Vector3::LerpUnclamped(from, to, t)); }

void TweenVolume::OnUpdate(float t) {
    if (auto* source = GetComponent<AudioSource>())
        source->volume = std::clamp(Mathf::LerpUnclamped(from, to, t), 0.0f, 1.0f);
}

void TweenAlpha::OnUpdate(float t) {
    // Here an overshooting curve is cut back to the valid alpha range.
    const float a = std::clamp(Mathf::LerpUnclamped(from, to, t), 0.0f, 1.0f);
    if (auto* group = GetComponent<CanvasGroup>())
        group->alpha = a;
    else if (auto* graphic = GetComponent<Graphic>())
        graphic->SetAlpha(a);
}

void RegisterTweenComponents(ComponentRegistry& registry) {
    registry.Register<TweenAlpha>();
    registry.Register<Text>();
    registry.Register<Image>();
    registry.Register<CanvasGroup>();
    registry.Register<TweenPosition>();
    registry.Register<TweenScale>();
    registry.Register<TweenVolume>();
}

}  // namespace engine
