/*
 * Turns a text into interface quads on a dark panel, loading the font on the first non-empty call
 * and adding nothing if that load failed.
 */
#include "engine/render/gl/GlText.h"

#include "engine/core/Log.h"

namespace engine::gl {

namespace {
constexpr float kPixelHeight = 22.0f;
}  // namespace

void GlText::Append(UiDrawList& list, const std::string& text, int width, int height, float scale) {
    if (text.empty()) return;
    // Set before loading, so a missing font costs one attempt and one warning.
    if (!tried_) {
        tried_ = true;
        std::string error;
        font_ = Font::Load("DejaVuSansMono.ttf", assetsRoot_, error);
        if (!font_) Log::Warn("The statistics overlay is off: {}", error);
    }
    if (!font_) return;
    const float margin = 8.0f * scale, px = kPixelHeight * scale;
    TextLayoutSettings settings;
    settings.rect = {margin, 0.0f, float(width) - margin, float(height) - margin};
    settings.pixelHeight = px;
    settings.wrap = false;
    const TextLayout layout = font_->Layout(text, settings);
    // Y grows upwards, so the panel hangs from the target's top edge: at scale 1, height 720 and a
    // 26-pixel line it spans 678 to 720.
    const ScreenRect panel{0.0f, float(height) - layout.lineHeight - margin * 2.0f, layout.width + margin * 2.0f,
                           float(height)};
    list.AddQuad(nullptr, panel, 0, 0, 1, 1, Color(0.05f, 0.06f, 0.08f, 0.6f));
    for (const GlyphQuad& g : layout.glyphs) list.AddQuad(layout.atlas, g.rect, g.u0, g.v0, g.u1, g.v1, Color::White());
}

}  // namespace engine::gl
