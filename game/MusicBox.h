#pragma once
// The music's object: one for the whole run (copies in later scenes remove themselves),
// fading its volume in and out with the volume tween on the same object.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Tween.h"

class MusicBox final : public engine::Behaviour {
    TESSVALE_COMPONENT(MusicBox)
public:
    static engine::Ref<MusicBox> instance;
    engine::Ref<engine::TweenVolume> volTween;

    void Awake() override;
    // Music up / down from where the volume stands.
    void FadeIn();
    void FadeOut();
};
