#pragma once
// A headless engine with input and the event system, a screen size of the test's choice,
// and helpers to build interface objects and to move fingers.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {

class UiTest : public EngineTest {
protected:
    UiTest() {
        input = &engine().AddSubsystem<InputSystem>();
        events = &engine().AddSubsystem<EventSystem>();
        SetScreen(1280, 720);
    }
    void SetScreen(int width, int height) {
        auto& screen = engine().GetSubsystem<PlatformServices>()->device().screen;
        screen.width = width;
        screen.height = height;
    }
    // A canvas scaled from 1920 × 1080 by the width.
    Canvas* MakeCanvas(std::string name = "Canvas", int sortOrder = 0) {
        GameObject* object = GameObject::Create(std::move(name));
        auto* canvas = object->AddComponent<Canvas>();
        canvas->sortOrder = sortOrder;
        object->AddComponent<CanvasScaler>();
        return canvas;
    }
    // A child rectangle: anchors, pivot at the centre by default, size and position in canvas units.
    RectTransform* MakeRect(std::string name, Component* parent, Vector2 size, Vector2 position = {},
                            Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f}) {
        GameObject* object = GameObject::Create(std::move(name));
        object->transform()->SetParent(parent->transform(), false);
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->sizeDelta = size;
        rect->SetAnchoredPosition(position);
        return rect;
    }
    Image* MakeImage(std::string name, Component* parent, Vector2 size, Vector2 position = {}) {
        return MakeRect(std::move(name), parent, size, position)->gameObject()->AddComponent<Image>();
    }
    // Moves finger `id` (down = false lifts it) and runs one frame.
    void Finger(int id, Vector2 position, bool down = true) {
        input->InjectTouch(id, position, down);
        Step();
    }

    InputSystem* input = nullptr;
    EventSystem* events = nullptr;
};

}  // namespace engine::testing
