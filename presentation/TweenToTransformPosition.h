#pragma once
// A tween that moves its object from where it stands (a start marker made on the first
// update) to another object, following it if it moves, and optionally parents the object to
// it at the end.

#include "engine/ui/Tween.h"

class TweenToTransformPosition final : public engine::Tween {
    TESSVALE_COMPONENT(TweenToTransformPosition)
public:
    engine::Ref<engine::Transform> to;
    bool parentWhenFinished = false;
    engine::Ref<engine::Transform> from;    // the start marker ("from"), made by the tween
    engine::Ref<engine::Transform> mTrans;  // cached on the first update

    void Reflect(engine::FieldVisitor& v) override;
    void OnDisable() override;

    // Starts a move of `object` to `destination`; with a duration of zero or less the object
    // lands there at once and the tween is left disabled.
    static TweenToTransformPosition* Begin(engine::GameObject* object, float duration, engine::Transform* destination);

protected:
    void OnUpdate(float t) override { OnFactor(t, false); }
    void OnFactor(float t, bool finished) override;

private:
    void DropMarker();
};
