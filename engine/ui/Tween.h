#pragma once
// Tweens: a value driven from `from` to `to` over `duration` seconds along an easing curve,
// played forward or backward, from the start or from where it stands. Tweens are data on
// their objects (set in scene files); panels play them. With `ignoreTimeScale` (the default)
// they keep their pace while the game runs in slow motion or stands paused.

#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Tween : public Behaviour {
public:
    // Scene settings.
    float duration = 1.0f;
    AnimationCurve curve;  // easing of the factor; empty = linear
    bool ignoreTimeScale = true;

    void Reflect(FieldVisitor& v) override;

    // Plays towards the end (forward) or towards the start (backward) from where it stands.
    void PlayForward() { Play(true, false); }
    void PlayReverse() { Play(false, false); }
    // fromStart restarts at the beginning of the chosen direction (0 forward, 1 backward).
    void Play(bool forward, bool fromStart);
    // Reverses the direction in place and keeps playing.
    void Toggle();
    // Back to the start (factor 0), applied at once, and stopped.
    void ResetToBeginning();
    // Applies the value at `factor` (0..1) without playing.
    void Sample(float factor);

    float factor() const { return factor_; }
    bool isPlaying() const { return playing_; }
    bool playingForward() const { return direction_ > 0; }

    // Raised when a play reaches its end in the direction it was playing.
    Event<> onFinished;

    void Update() override;

protected:
    // Applies the eased factor to the target.
    virtual void OnUpdate(float easedFactor) = 0;
    // The same, told whether this is the last update of a play; tweens that do something
    // once a play ends override it.
    virtual void OnFactor(float easedFactor, bool /*finished*/) { OnUpdate(easedFactor); }

private:
    float factor_ = 0.0f;
    float direction_ = 1.0f;
    bool playing_ = false;
};

// A tween between two values of type T; subclasses apply the value to their target.
template <class T>
class TweenBetween : public Tween {
public:
    T from;
    T to;
    TweenBetween(T fromValue, T toValue) : from(fromValue), to(toValue) {}
    void Reflect(FieldVisitor& v) override {
        Tween::Reflect(v);
        v("from", from);
        v("to", to);
    }
};

class TweenPosition final : public TweenBetween<Vector3> {
    TESSVALE_COMPONENT(TweenPosition)
public:
    bool worldSpace = false;
    TweenPosition() : TweenBetween(Vector3::Zero(), Vector3::Zero()) {}
    void Reflect(FieldVisitor& v) override;

protected:
    void OnUpdate(float t) override;
};

class TweenScale final : public TweenBetween<Vector3> {
    TESSVALE_COMPONENT(TweenScale)
public:
    TweenScale() : TweenBetween(Vector3::One(), Vector3::One()) {}

protected:
    void OnUpdate(float t) override;
};

// Drives the volume of the AudioSource on the same object.
class TweenVolume final : public TweenBetween<float> {
    TESSVALE_COMPONENT(TweenVolume)
public:
    TweenVolume() : TweenBetween(0.0f, 1.0f) {}

protected:
    void OnUpdate(float t) override;
};

// Drives the alpha of the CanvasGroup on the same object, else of its Graphic (Image, Text).
class TweenAlpha final : public TweenBetween<float> {
    TESSVALE_COMPONENT(TweenAlpha)
public:
    TweenAlpha() : TweenBetween(0.0f, 1.0f) {}

protected:
    void OnUpdate(float t) override;
};

void RegisterTweenComponents(ComponentRegistry& registry);

}  // namespace engine
