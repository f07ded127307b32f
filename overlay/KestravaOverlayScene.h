#pragma once
// Sits on the overlay template's root and carries what differs from scene to scene: a scene
// entry sets it ({"prefab": "Overlay/KestravaOverlay", "components": [{"type":
// "KestravaOverlayScene", "inMainScene": true}]}), and the controller takes it over at creation.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace Orvane::Kestrava {

class KestravaOverlayScene : public engine::Component {
    TESSVALE_COMPONENT(KestravaOverlayScene)

public:
    bool inMainScene = false;
    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("inMainScene", inMainScene);
    }
};

}  // namespace Orvane::Kestrava
