#pragma once
// A headless engine with every component type the game's scenes and levels name registered.

#include "dozer/DozerRegistration.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"
#include "net/NetRegistration.h"
#include "overlay/OverlayRegistration.h"
#include "presentation/PresentationRegistration.h"
#include "tasks/Task.h"
#include "terrain/TerrainRegistration.h"

inline void RegisterEverything(engine::ComponentRegistry& registry) {
    engine::RegisterAudioComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterTweenComponents(registry);
    engine::RegisterUiComponents(registry);
    engine::RegisterAnimComponents(registry);
    RegisterTaskComponents(registry);
    RegisterDozerComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterGameComponents(registry);
    RegisterTerrainComponents(registry);
    Orvane::Net::RegisterNetComponents(registry);
    Orvane::Kestrava::RegisterOverlayComponents(registry);
}

class GameTest : public engine::testing::EngineTest {
protected:
    GameTest() { RegisterEverything(engine().componentRegistry()); }
};
