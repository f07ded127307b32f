/*
 * Reaches the overlay and the tutorial by searching the engine's objects at each call and keeping
 * no pointer between calls. The overlay is found by its C++ type, the tutorial controller by its
 * registered type name, which needs no header of that class. A missing receiver is logged and the
 * call returns.
 */
#include "game/LaterParts.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/OverlayHooks.h"

using namespace engine;

namespace {
// A live component of the named type, found by its registered type name.
Component* FindComponentByType(std::string_view typeName) {
    for (const auto& object : Engine::Current().objects()) {
        // Destroyed objects and those inactive in the hierarchy are passed over, so a controller
        // on a switched-off object counts as absent. The first match is returned, and the engine
        // keeps its ownership.
        if (object->IsDestroyed() || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components())
            if (!component->IsDestroyed() && typeName == component->TypeName()) return component.get();
    }
    return nullptr;
}
}  // namespace

void HideOverlayMainButton() {
    auto* overlay = GameObject::FindObjectOfType<OverlayMainButton>();
    if (!overlay) {
        Log::Debug("No overlay in this scene; its main button stays as it is");
        return;
    }
    overlay->HideMainButton();
}

void TutorialEndPointHit() {
    if (!FindComponentByType("TutorialController")) {
        Log::Warn("End point reached in tutorial mode, but the scene has no tutorial controller");
        return;
    }
    Log::Warn("The tutorial controller is present but cannot be told of the end point yet");
}
