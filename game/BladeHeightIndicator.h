#pragma once
// Shows on screen where the dozer's blade stands: a bar that fills with the blade's height
// (full when raised, empty when lowered) and a caption ("Blade up", "Blade down", or the way
// it is moving), in the overlay's language. It finds the scene's dozer itself when no blade is set.

#include <string>

#include "dozer/SimpleBladeControl.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class BladeHeightIndicator final : public engine::Behaviour {
    TESSVALE_COMPONENT(BladeHeightIndicator)
public:
    engine::Ref<SimpleBladeControl> blade;
    engine::Ref<engine::RectTransform> fill;  // its height follows the blade's, up to fullHeight
    engine::Ref<engine::Text> label;
    float fullHeight = 200.0f;  // canvas units

    void Reflect(engine::FieldVisitor& v) override {
        v("blade", blade);
        v("fill", fill);
        v("label", label);
        v("fullHeight", fullHeight);
    }
    void LateUpdate() override;

    // The caption for a blade at `height` (0 lowered, 1 raised) heading up or down.
    static std::string Caption(float height, bool targetUp);
};
