#pragma once
// A headless engine with every component type the game's scenes and levels name registered.

#include "app/Registration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Tween.h"

// The app's own registration: every folder's component types, as the game runs.
inline void RegisterEverything(engine::ComponentRegistry& registry) { RegisterAllComponents(registry); }

class GameTest : public engine::testing::EngineTest {
protected:
    GameTest() { RegisterEverything(engine().componentRegistry()); }
};
