/*
 * Turns text and pictures into quads for the draw list and answers what the canvas groups over an
 * object decide. Each Populate gets a screen rectangle and a scale, converts its canvas-unit sizes
 * to pixels and adds its quads in the final colour. The group functions walk from the object up
 * through its parents and take in each enabled group on the way.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

TextHAlign HorizontalOf(Text::Alignment a) {
    // The alignments are declared in rows of three, so the remainder gives the column and the
    // quotient the row: MiddleRight is 5, and 5 % 3 = 2 is right while 5 / 3 = 1 is middle.
    // Reordering the enum breaks both functions.
    switch (int(a) % 3) {
        case 0:
            return TextHAlign::Left;
        case 1:
            return TextHAlign::Center;
        default:
            return TextHAlign::Right;
    }
}

TextVAlign VerticalOf(Text::Alignment a) {
    switch (int(a) / 3) {
        case 0:
            return TextVAlign::Upper;
        case 1:
            return TextVAlign::Middle;
        default:
            return TextVAlign::Lower;
    }
}

std::filesystem::path AssetsRoot() {
    return Engine::HasCurrent() ? Engine::Current().options().assetsPath : std::filesystem::path();
}

}  // namespace

void Graphic::Reflect(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("wrap", wrap);
    v("lineSpacing", lineSpacing);
}

void Text::Populate(UiDrawList& list, const ScreenRect& rect, float scale, const Color& finalColor,
                    const ScreenRect* clip) {
    // An empty text with a caret still goes on, because the layout supplies the caret's position.
    if (text.empty() && !caretVisible_) return;
    auto font = Font::Default(AssetsRoot());
    if (!font) return;
    TextLayoutSettings settings;
    settings.rect = rect;
    // Canvas units become pixels here: size 24 at scale 1.5 is laid out 36 pixels high.
    settings.pixelHeight = float(fontSize) * scale;
    settings.horizontal = HorizontalOf(alignment);
    settings.vertical = VerticalOf(alignment);
    settings.wrap = wrap;
    settings.lineSpacing = lineSpacing;
    const TextLayout layout = font->Layout(text, settings);
    for (const GlyphQuad& g : layout.glyphs)
        list.AddQuad(layout.atlas, g.rect, g.u0, g.v0, g.u1, g.v1, finalColor, clip);
    if (caretVisible_) {
        // The caret thickens with the text but stays at least one pixel wide: 36 / 14 is about
        // 2.57, so 3 pixels.
        const float width = std::max(1.0f, std::round(settings.pixelHeight / 14.0f));
        list.AddQuad(nullptr, {layout.caretX + 1.0f, layout.caretBottom, layout.caretX + 1.0f + width, layout.caretTop},
                     0, 0, 1, 1, finalColor, clip);
    }
}

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("sprite", sprite);
    v("imageType", imageType);
    v("border", border);
    v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

const Texture* Image::SpriteTexture() {
    // A picture set in code wins, and the sprite is not loaded while it is shown.
    if (shownTexture_) return shownTexture_.get();
    if (sprite.empty()) return nullptr;
    // The path is remembered even when loading fails, so a missing sprite is tried and logged once
    // instead of at each draw. Changing the path triggers a new load.
    if (!loadTried_ || loadedSprite_ != sprite) {
        loadTried_ = true;
        loadedSprite_ = sprite;
        texture_ = Engine::HasCurrent() ? Engine::Current().resources().Load<Texture>(sprite) : nullptr;
        if (!texture_) Log::Warn("Image '{}': sprite '{}' not found; drawn as a plain colour", name(), sprite);
    }
    return texture_.get();
}

void Image::Populate(UiDrawList& list, const ScreenRect& rect, float scale, const Color& finalColor,
                     const ScreenRect* clip) {
    const Texture* texture = SpriteTexture();
    // Slicing divides by the texture's size, so without a usable texture the picture falls back to
    // a single quad.
    if (imageType != Type::Sliced || !texture || texture->width() <= 0 || texture->height() <= 0) {
        list.AddQuad(texture, rect, 0, 0, 1, 1, finalColor, clip);
        return;
    }
    // Nine pieces: the corners keep their size, the edges stretch one way, the middle both.
    const float tw = float(texture->width()), th = float(texture->height());
    const float k = scale * pixelsPerUnitMultiplier;
    float l = border.x * k, b = border.y * k, r = border.z * k, t = border.w * k;
    if (l + r > rect.width()) {
        // Borders too wide for the rectangle shrink in proportion, so that the corners meet
        // instead of overlapping: 30 and 10 in a width of 20 give a factor of 0.5, so 15 and 5
        // with an empty middle.
        const float f = rect.width() / (l + r);
        l *= f, r *= f;
    }
    if (b + t > rect.height()) {
        const float f = rect.height() / (b + t);
        b *= f, t *= f;
    }
    const float xs[4] = {rect.xMin, rect.xMin + l, rect.xMax - r, rect.xMax};
    const float ys[4] = {rect.yMax, rect.yMax - t, rect.yMin + b, rect.yMin};  // top to bottom
    // Texture coordinates use the unscaled border, so shrunken corners still show their whole
    // artwork. A left border of 16 in a texture 64 wide ends at 0.25.
    const float us[4] = {0.0f, border.x / tw, 1.0f - border.z / tw, 1.0f};
    // v grows downwards from the top, matching the order of ys, so the top border (w) comes first
    // and the bottom one (y) last.
    const float vs[4] = {0.0f, border.w / th, 1.0f - border.y / th, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            list.AddQuad(texture, {xs[col], ys[row + 1], xs[col + 1], ys[row]}, us[col], vs[row], us[col + 1],
                         vs[row + 1], finalColor, clip);
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}

float GroupAlpha(const GameObject* object) {
    float alpha = 1.0f;
    // The walk starts at the object itself, and nested groups multiply: 0.5 inside 0.5 gives 0.25.
    for (Transform* t = object->transform(); t; t = t->parent())
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>(); group && group->enabled())
            alpha *= group->alpha;
    return alpha;
}

bool GroupsBlockRaycasts(const GameObject* object) {
    // One enabled group that lets touches through decides for everything below it; a group further
    // down cannot turn them back on.
    for (Transform* t = object->transform(); t; t = t->parent())
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>();
            group && group->enabled() && !group->blocksRaycasts)
            return false;
    return true;
}

bool GroupsInteractable(const GameObject* object) {
    for (Transform* t = object->transform(); t; t = t->parent())
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>();
            group && group->enabled() && !group->interactable)
            return false;
    return true;
}

bool GroupsAllowInput(const GameObject* object) { return GroupsBlockRaycasts(object) && GroupsInteractable(object); }

}  // namespace engine
