/*
 * Moves an object by blending the world positions of a start marker and a destination. OnFactor
 * makes the marker when there is none and drops it on finishing; disabling the tween or calling
 * Begin drops it too, so the next play starts from where the object then stands.
 */
#include "presentation/TweenToTransformPosition.h"

using namespace engine;

void TweenToTransformPosition::Reflect(FieldVisitor& v) {
    Tween::Reflect(v);
    v("to", to);
    v("parentWhenFinished", parentWhenFinished);
}

void TweenToTransformPosition::DropMarker() {
    if (from) engine::Destroy(from->gameObject());
    from.Reset();
}

void TweenToTransformPosition::OnDisable() { DropMarker(); }

void TweenToTransformPosition::OnFactor(float t, bool finished) {
    if (!to) return;
    if (!mTrans) mTrans = transform();
    if (!from || from->gameObject()->IsDestroyed()) {
        GameObject* marker = GameObject::Create("from");
        marker->transform()->SetPosition(mTrans->position());
        from = marker->transform();
    }
    mTrans->SetPosition(from->position() * (1.0f - t) + to->position() * t);
    if (!finished) return;
    DropMarker();
    if (parentWhenFinished) mTrans->SetParent(to.Get(), true);
}

TweenToTransformPosition* TweenToTransformPosition::Begin(GameObject* object, float duration, Transform* destination) {
    if (!object) return nullptr;
    auto* tween = object->GetComponent<TweenToTransformPosition>();
    if (!tween) tween = object->AddComponent<TweenToTransformPosition>();
    tween->duration = duration;
    // A marker left from an earlier play would pull the object back to that play's start.
    tween->DropMarker();
    tween->to = destination;
    tween->SetEnabled(true);
    if (duration <= 0.0f) {
        tween->Sample(1.0f);
        // The finished call drops the marker and does the parenting, which an update with
        // `finished` false leaves undone.
        tween->OnFactor(1.0f, true);
        tween->SetEnabled(false);
    } else {
        tween->Play(true, true);
    }
    return tween;
}
