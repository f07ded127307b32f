#pragma once
// Interface elements that draw something: a colour whose alpha tweens and canvas groups
// fade. The renderer draws them; the logic here works headless.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Color.h"

namespace engine {

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Whether pointer events stop at this element (and reach its handlers).
    bool raycastTarget = true;

    void Reflect(FieldVisitor& v) override;
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

// A text label.
class Text final : public Graphic {
    TESSVALE_COMPONENT(Text)
public:
    enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    std::string text;
    int fontSize = 24;
    Alignment alignment = Alignment::MiddleCenter;
    bool wrap = true;

    void Reflect(FieldVisitor& v) override;
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
};

// A picture (a sprite by resource path, or a plain colour when none).
class Image final : public Graphic {
    TESSVALE_COMPONENT(Image)
public:
    std::string sprite;  // resource path of the picture; empty = solid colour

    void Reflect(FieldVisitor& v) override;
};

// Fades and disables a whole subtree of interface elements at once.
class CanvasGroup final : public Component {
    TESSVALE_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Reflect(FieldVisitor& v) override;
};

// The product of the canvas groups' alphas above `object` (itself included).
float GroupAlpha(const GameObject* object);
// Whether the canvas groups above `object` let it take pointer events.
bool GroupsAllowInput(const GameObject* object);

}  // namespace engine
