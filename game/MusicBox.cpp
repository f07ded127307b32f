/*
 * Keeps the first music object alive across scene loads and plays its volume tween in either
 * direction; without a tween on the object, both fades do nothing.
 */
#include "game/MusicBox.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

using namespace engine;

Ref<MusicBox> MusicBox::instance;

void MusicBox::Awake() {
    if (!instance) {
        instance = this;
        engine::DontDestroyOnLoad(gameObject());
        volTween = GetComponent<TweenVolume>();
        // The music follows the player's music volume, every other sound the effects volume.
        if (auto* source = GetComponent<AudioSource>()) source->mix = AudioMix::Music;
    } else if (instance.Get() != this) {
        // Destroying the whole object, not just this component, takes the copy's audio source with
        // it.
        engine::Destroy(gameObject());
    }
}

void MusicBox::FadeIn() {
    if (volTween) volTween->PlayForward();
}

void MusicBox::FadeOut() {
    if (volTween) volTween->PlayReverse();
}
