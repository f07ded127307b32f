#pragma once
// Text for the screen: a TrueType file read once, baked with stb_truetype into one atlas per
// pixel size on first use (Latin-1 and a few typographic marks), and laid out into glyph
// quads: explicit line breaks, word wrapping, horizontal and vertical alignment.
// Pure CPU work; the atlas is an ordinary Texture that any backend uploads.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/UiDrawList.h"

namespace engine {

class Texture;

// A glyph placed on screen: its rectangle in pixels (y up) and its place in the atlas.
struct GlyphQuad {
    ScreenRect rect;
    float u0, v0, u1, v1;
};

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Upper, Middle, Lower };

struct TextLayoutSettings {
    ScreenRect rect;  // the box the text is placed in
    float pixelHeight = 24.0f;
    TextHAlign horizontal = TextHAlign::Left;
    TextVAlign vertical = TextVAlign::Upper;
    bool wrap = true;  // break lines at spaces (or inside words longer than the box)
    float lineSpacing = 1.0f;
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    const Texture* atlas = nullptr;
    int lineCount = 0;
    float width = 0.0f;  // of the widest line
    float lineHeight = 0.0f;
    // Where a caret after the last character stands: x and the line's bottom and top.
    float caretX = 0.0f, caretBottom = 0.0f, caretTop = 0.0f;
};

// One size of one font.
class BakedFont {
public:
    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative: below the baseline
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // Advance of `codepoint` followed by `next` (kerning included), in pixels.
    float Advance(uint32_t codepoint, uint32_t next) const;
    // The glyph's quad with its pen at (x, baseline) in y-down pixels, drawn `scale` times its
    // baked size; false when it draws nothing.
    bool Quad(uint32_t codepoint, float x, float baseline, GlyphQuad& out, float scale = 1.0f) const;

private:
    friend class Font;
    int Index(uint32_t codepoint) const;

    float pixelHeight_ = 0.0f, ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f, scale_ = 0.0f;
    std::shared_ptr<Texture> atlas_;
    std::vector<unsigned char> packed_;  // stbtt_packedchar per codepoint, kept opaque here
    std::unordered_map<uint32_t, int> indices_;
    const void* info_ = nullptr;  // the owning font's stbtt_fontinfo
};

class Font {
public:
    ~Font();
    // Reads a font file found by FindFontFile. Null with `error` set when missing or unreadable.
    static std::shared_ptr<Font> Load(const std::string& fileName, const std::filesystem::path& assetsRoot,
                                      std::string& error);
    // DejaVu Sans, loaded once for the process (assets' Fonts folder first); null when not
    // found (logged once).
    static std::shared_ptr<Font> Default(const std::filesystem::path& assetsRoot);

    // The atlas for a size (rounded to whole pixels, 6..160), baked on first use.
    const BakedFont& Baked(float pixelHeight);
    // The size a text of `pixelHeight` is laid out from: its own up to 40 px, above that the
    // next of a few steps, drawn scaled down. A growing or shrinking caption then reuses a
    // handful of atlases instead of baking one per frame.
    static int BakedSizeFor(float pixelHeight);
    TextLayout Layout(std::string_view utf8, const TextLayoutSettings& settings);

private:
    Font() = default;
    std::shared_ptr<const std::string> bytes_;  // shared with the atlases, which may be baked again
    std::unique_ptr<unsigned char[]> info_;     // stbtt_fontinfo
    std::map<int, std::unique_ptr<BakedFont>> sizes_;
    std::string name_;
};

// Decodes UTF-8 into code points (malformed bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

// The first font file found for `fileName`: TESSVALE_FONT, the assets' Fonts folder, the
// user's and the system's font folders. Empty when none.
std::filesystem::path FindFontFile(const std::string& fileName, const std::filesystem::path& assetsRoot);

}  // namespace engine
