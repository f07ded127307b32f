/*
 * Builds an audio source that already plays at zero volume, so its owner makes it heard by raising
 * the volume alone.
 */
#include "dozer/AudioChannel.h"

#include "engine/core/Random.h"

using namespace engine;

AudioSource* AddSilentLoopChannel(GameObject* owner, const std::shared_ptr<AudioClip>& clip, float maxDistance) {
    auto* source = owner->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->SetClip(clip);
    source->volume = 0.0f;
    source->loop = true;
    // Without a clip the range is 0 to 0.
    source->SetTime(Random::Range(0.0f, clip ? clip->length() : 0.0f));
    source->Play();
    source->minDistance = 5.0f;
    source->maxDistance = maxDistance;
    source->dopplerLevel = 0.0f;
    return source;
}
