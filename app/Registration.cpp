#include "app/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Tween.h"
#include "net/NetRegistration.h"
#include "overlay/OverlayRegistration.h"
#include "tasks/Task.h"

void RegisterAllComponents(engine::ComponentRegistry& registry) {
    engine::RegisterAudioComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterTweenComponents(registry);
    RegisterTaskComponents(registry);
    Orvane::Net::RegisterNetComponents(registry);
    Orvane::Kestrava::RegisterOverlayComponents(registry);
}
