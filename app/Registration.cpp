#include "app/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "tasks/Task.h"

void RegisterAllComponents(engine::ComponentRegistry& registry) {
    engine::RegisterAudioComponents(registry);
    RegisterTaskComponents(registry);
}
