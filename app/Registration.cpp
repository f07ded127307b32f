/*
 * Collects the registration calls of the engine modules and the game folders into one function.
 */
#include "app/Registration.h"

#include "dozer/DozerRegistration.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"
#include "net/NetRegistration.h"
#include "overlay/OverlayRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "tasks/Task.h"
#include "terrain/TerrainRegistration.h"

// GameEngineSetup passes this function to the engine as the set-up's registerComponents, so the
// app and whatever else uses that set-up get the same component types. A new folder with
// components needs its call added here, or its types stay unknown to the registry.
void RegisterAllComponents(engine::ComponentRegistry& registry) {
    engine::RegisterAudioComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterTweenComponents(registry);
    engine::RegisterUiComponents(registry);
    engine::RegisterAnimComponents(registry);
    RegisterTaskComponents(registry);
    RegisterDozerComponents(registry);
    RegisterTerrainComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterGameComponents(registry);
    Orvane::Net::RegisterNetComponents(registry);
    Orvane::Kestrava::RegisterOverlayComponents(registry);
}
