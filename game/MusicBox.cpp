#include "game/MusicBox.h"

#include "engine/core/Engine.h"

using namespace engine;

Ref<MusicBox> MusicBox::instance;

void MusicBox::Awake() {
    if (!instance) {
        instance = this;
        engine::DontDestroyOnLoad(gameObject());
        volTween = GetComponent<TweenVolume>();
    } else if (instance.Get() != this) {
        engine::Destroy(gameObject());
    }
}

void MusicBox::FadeIn() {
    if (volTween) volTween->PlayForward();
}

void MusicBox::FadeOut() {
    if (volTween) volTween->PlayReverse();
}
