#pragma once
// An engine or blade sound channel: an audio source on `owner` looping `clip` silently from
// a random point (so that channels started together do not sound in step), for the owner to
// fade in and out.

#include <memory>

#include "engine/audio/AudioSource.h"

engine::AudioSource* AddSilentLoopChannel(engine::GameObject* owner, const std::shared_ptr<engine::AudioClip>& clip,
                                          float maxDistance);
