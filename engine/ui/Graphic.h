#pragma once
// Interface elements that draw something: a colour whose alpha tweens and canvas groups
// fade, plus a tint that buttons set for their pressed and disabled looks. The renderer
// draws them through their Populate; the logic here works headless.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector4.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Texture;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Whether pointer events stop at this element (and reach its handlers).
    bool raycastTarget = true;

    void Reflect(FieldVisitor& v) override;
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Multiplied into the colour when drawing (not saved).
    const Color& tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }

    // Adds the element's quads: `rect` on screen, `scale` pixels per canvas unit, `color` the
    // final colour (tint and group alpha applied), `clip` the masks' rectangle if any.
    virtual void Populate(UiDrawList& list, const ScreenRect& rect, float scale, const Color& color,
                          const ScreenRect* clip) {}

private:
    Color tint_ = Color::White();
};

// A text label: DejaVu Sans at `fontSize` canvas units, aligned in its rectangle, wrapped at
// spaces when `wrap`, broken at "\n".
class Text final : public Graphic {
    TESSVALE_COMPONENT(Text)
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    std::string text;
    int fontSize = 24;
    Alignment alignment = Alignment::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;

    void Reflect(FieldVisitor& v) override;
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    // A caret after the last character (an input field shows it while editing).
    void SetCaretVisible(bool visible) { caretVisible_ = visible; }
    bool caretVisible() const { return caretVisible_; }

    void Populate(UiDrawList& list, const ScreenRect& rect, float scale, const Color& color,
                  const ScreenRect* clip) override;

private:
    bool caretVisible_ = false;
};

// A picture (a sprite by resource path, or a plain colour when none). Sliced pictures keep
// their borders (sprite pixels: left, bottom, right, top) unstretched, for rounded panels.
class Image final : public Graphic {
    TESSVALE_COMPONENT(Image)
public:
    enum class Type { Simple = 0, Sliced = 1 };
    std::string sprite;                    // resource path of the picture; empty = solid colour
    Type imageType = Type::Simple;         // ("type" names the component in scene files)
    Vector4 border;                        // sliced borders in sprite pixels
    float pixelsPerUnitMultiplier = 1.0f;  // canvas units per sprite border pixel

    void Reflect(FieldVisitor& v) override;
    // The sprite's texture, loaded on first use (null: none or not found, logged once), or
    // the picture given in code.
    const Texture* SpriteTexture();
    // Shows a picture made in code (a downloaded badge) instead of the sprite; null goes back
    // to the sprite.
    void SetTexture(std::shared_ptr<Texture> texture) { shownTexture_ = std::move(texture); }
    const std::shared_ptr<Texture>& shownTexture() const { return shownTexture_; }

    void Populate(UiDrawList& list, const ScreenRect& rect, float scale, const Color& color,
                  const ScreenRect* clip) override;

private:
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Texture> shownTexture_;
    std::string loadedSprite_;
    bool loadTried_ = false;
};

// Fades and disables a whole subtree of interface elements at once.
class CanvasGroup final : public Component {
    TESSVALE_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;    // buttons and fields below take no input when false
    bool blocksRaycasts = true;  // when false, touches pass through the subtree

    void Reflect(FieldVisitor& v) override;
};

// The product of the canvas groups' alphas above `object` (itself included).
float GroupAlpha(const GameObject* object);
// Whether the canvas groups above `object` let it take pointer events (interactable and
// blocking touches).
bool GroupsAllowInput(const GameObject* object);
// Whether no canvas group above `object` turns off its touches.
bool GroupsBlockRaycasts(const GameObject* object);
// Whether no canvas group above `object` makes it non-interactable.
bool GroupsInteractable(const GameObject* object);

}  // namespace engine
