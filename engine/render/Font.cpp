/*
 * Turns UTF-8 text into positioned glyph quads over a font atlas. A font file is looked up and
 * read once, and stb_truetype keeps pointing into those bytes, so they stay shared for as long as
 * an atlas may be baked from them. Layout picks a size, has Baked make or reuse that size's atlas,
 * splits the decoded text into lines, then places them with the baked advances and quads. Baking
 * fills the glyph places at once, while the texture's picture is produced on demand from the kept
 * coverage or from a repeated bake.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Latin-1 and the marks interface texts use (dashes, quotes, bullet, ellipsis, euro, arrows).
std::vector<int> AtlasCodepoints() {
    // 95 printable ASCII characters, 96 of upper Latin-1 and 16 marks make 207 candidates; the
    // control ranges between them have no glyphs to draw.
    std::vector<int> out;
    for (int c = 32; c < 127; ++c) out.push_back(c);
    for (int c = 160; c < 256; ++c) out.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                  0x2193, 0x2605, 0x2713, 0xFFFD})
        out.push_back(c);
    return out;
}

// BakedFont holds the font info as a void pointer so that the header needs no stb types.
const stbtt_fontinfo* Info(const void* p) { return static_cast<const stbtt_fontinfo*>(p); }

// What an atlas is baked from, kept so that its picture can be made again.
struct AtlasPixels {
    // Shared ownership lets a texture that outlives its Font still be baked again.
    std::shared_ptr<const std::string> fontBytes;
    std::vector<int> codepoints;
    int px = 0, width = 1, height = 1;
    std::vector<unsigned char> coverage;  // the bake's, until the first picture is made
};

// Renders the glyphs' coverage (one byte a texel) into a width x height atlas and fills in
// their places; false when they do not fit. The same inputs give the same bytes.
bool PackAtlas(AtlasPixels& source, int width, int height, std::vector<unsigned char>& coverage,
               stbtt_packedchar* places) {
    // Also wipes what a failed attempt at a smaller size left behind.
    coverage.assign(size_t(width) * size_t(height), 0);
    if (source.codepoints.empty()) return true;
    stbtt_pack_context context;
    // Stride 0 means tightly packed rows; the padding of 1 texel keeps bilinear sampling from
    // picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&context, coverage.data(), width, height, 0, 1, nullptr)) return false;
    stbtt_pack_range range{};
    // A positive size is the ascent-to-descent height, the same meaning as in
    // stbtt_ScaleForPixelHeight, so the glyphs agree with the metrics Baked computes. A negative
    // one would be read as an em size.
    range.font_size = float(source.px);
    range.array_of_unicode_codepoints = source.codepoints.data();
    range.num_chars = int(source.codepoints.size());
    range.chardata_for_range = places;
    const auto* data = reinterpret_cast<const unsigned char*>(source.fontBytes->data());
    const bool packed = stbtt_PackFontRanges(&context, data, 0, &range, 1) != 0;
    // Needed whether or not the glyphs fitted: it frees the packer's own memory.
    stbtt_PackEnd(&context);
    return packed;
}

// The atlas's coverage: the bake's the first time (let go of here), baked again after that.
std::vector<unsigned char> TakeCoverage(AtlasPixels& source) {
    std::vector<unsigned char> coverage;
    // The swap leaves the source empty, and that emptiness is what sends the next call to a fresh
    // bake.
    coverage.swap(source.coverage);
    if (coverage.empty()) {
        // Scratch only: the same inputs give the same places, which the BakedFont already holds.
        std::vector<stbtt_packedchar> places(source.codepoints.size());
        PackAtlas(source, source.width, source.height, coverage, places.data());
    }
    return coverage;
}

}  // namespace

// Reads the sequence length from the lead byte, then shifts in six bits from each continuation
// byte. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC, the euro sign.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each step consumes at least one byte for one code point, so the byte count is enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // -1 marks a byte that cannot start a sequence, such as a stray continuation byte.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the text yields one U+FFFD per remaining byte: a final
        // E2 82 gives two.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : char32_t(0xFFFD));
        // After a bad sequence only the lead byte is skipped, so C3 41 gives U+FFFD and then a
        // proper 'A' instead of swallowing the letter.
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

std::filesystem::path FindFontFile(const std::string& fileName, const std::filesystem::path& assetsRoot) {
    std::error_code ec;
    // The variable names a whole file, not a folder, and wins whatever fileName asks for. The
    // error_code overload keeps a failing lookup from throwing.
    if (const char* env = std::getenv("TESSVALE_FONT"); env && *env && std::filesystem::exists(env, ec)) return env;
    std::vector<std::filesystem::path> roots;
    if (!assetsRoot.empty()) roots.push_back(assetsRoot / "Fonts");
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        roots.push_back(std::filesystem::path(dataHome) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        roots.push_back(std::filesystem::path(home) / ".local/share/fonts");
        roots.push_back(std::filesystem::path(home) / ".fonts");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // Unset and empty both mean the default search list.
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    // Splits at colons and skips empty entries: "/a::/b" adds /a/fonts and /b/fonts. The last
    // piece ends at the string's size, which moves start past it and stops the loop.
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) roots.push_back(std::filesystem::path(dirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    // Roots form the outer loop, so an earlier root wins even when its match lies in a later
    // subfolder. The empty subfolder tries the root itself.
    for (const auto& root : roots)
        for (const char* sub :
             {"", "truetype/dejavu", "TTF", "dejavu", "truetype", "dejavu-sans-fonts", "dejavu-sans-mono-fonts"}) {
            auto candidate = root / sub / fileName;
            if (std::filesystem::exists(candidate, ec)) return candidate;
        }
    return {};
}

// The BakedFonts belong to the font, so a reference from Baked must not outlive it. An atlas held
// by its shared pointer may.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& fileName, const std::filesystem::path& assetsRoot,
                                 std::string& error) {
    const auto file = FindFontFile(fileName, assetsRoot);
    if (file.empty()) {
        error = "no " + fileName + " found (set TESSVALE_FONT or add it to the assets' Fonts folder)";
        return nullptr;
    }
    auto bytes = ReadTextFile(file, &error);
    if (!bytes) return nullptr;
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    // Must be in place before stbtt_InitFont, which stores a pointer into this data instead of
    // copying it.
    font->bytes_ = std::make_shared<const std::string>(std::move(*bytes));
    font->name_ = file.string();
    font->info_ = std::make_unique<unsigned char[]>(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(font->info_.get());
    const auto* data = reinterpret_cast<const unsigned char*>(font->bytes_->data());
    // Index 0 selects the first font when the file is a collection.
    if (!stbtt_InitFont(info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        error = file.string() + " is not a font stb_truetype can read";
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default(const std::filesystem::path& assetsRoot) {
    // The first call settles the result for the process: a later assetsRoot is ignored, and a
    // failure is remembered as null, so neither the search nor the warning repeats.
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string error;
        font = Load("DejaVuSans.ttf", assetsRoot, error);
        if (!font) Log::Warn("Interface texts are not drawn: {}", error);
    }
    return font;
}

const BakedFont& Font::Baked(float pixelHeight) {
    const int px = std::clamp(int(std::lround(pixelHeight)), 6, 160);
    // The map holds pointers, so references handed out earlier stay valid as more sizes are added.
    auto& slot = sizes_[px];
    if (slot) return *slot;
    slot = std::make_unique<BakedFont>();
    BakedFont& baked = *slot;
    const auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.get());
    baked.info_ = info;
    baked.pixelHeight_ = float(px);
    // Converts font units to pixels, for the metrics here and for kerning in Advance.
    baked.scale_ = stbtt_ScaleForPixelHeight(info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    baked.ascent_ = float(ascent) * baked.scale_;
    baked.descent_ = float(descent) * baked.scale_;
    baked.lineGap_ = float(gap) * baked.scale_;

    std::vector<int> codepoints;
    // Characters the font lacks are left out, so that Index falls back to '?' for them. The space
    // stays regardless, since text needs its advance.
    for (int c : AtlasCodepoints())
        if (c == 32 || stbtt_FindGlyphIndex(info, c) != 0) codepoints.push_back(c);
    // Sized once and not resized later, because chars points into it. Entry i belongs to
    // codepoints[i], an order the index table below relies on.
    baked.packed_.resize(sizeof(stbtt_packedchar) * codepoints.size());
    auto* chars = reinterpret_cast<stbtt_packedchar*>(baked.packed_.data());

    // The smallest atlas the glyphs fit in, w x w/2 or w x w: candidates from the glyphs' own
    // boxes and some slack for the packing, then larger ones while the packer finds no room.
    const float scale = baked.scale_;
    double glyphArea = 0.0;
    int widest = 0;
    for (int c : codepoints) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(info, c, scale, scale, &x0, &y0, &x1, &y1);
        // The extra texel on each side length is the packer's padding.
        glyphArea += double(x1 - x0 + 1) * double(y1 - y0 + 1);
        widest = std::max(widest, x1 - x0 + 1);
    }
    std::vector<std::pair<int, int>> sizes;
    // Candidates grow in area: 64x32, 64x64, 128x64 and so on up to 4096x4096. With a glyph area
    // of 20000, 23000 texels are needed, so 128x128 (16384) is passed over and 256x128 (32768) is
    // tried first.
    for (int w = 64; w <= 4096; w *= 2)
        for (int h : {w / 2, w})
            if (double(w) * double(h) >= glyphArea * 1.15 && w > widest) sizes.emplace_back(w, h);
    auto pixels = std::make_shared<AtlasPixels>();
    pixels->fontBytes = bytes_;
    pixels->px = px;
    pixels->codepoints = std::move(codepoints);
    bool packed = false;
    for (const auto& [w, h] : sizes) {
        // Each attempt overwrites both coverage and places, so those of the first fit are what
        // remains.
        if (PackAtlas(*pixels, w, h, pixels->coverage, chars)) {
            pixels->width = w, pixels->height = h;
            packed = true;
            break;
        }
    }
    if (!packed) {
        Log::Error("Font {} could not be baked at {} px", name_, px);
        // Without code points the index table stays empty: nothing is drawn and advances are 0.
        // The 1 x 1 clear atlas stays cached like a successful one, so the bake is not tried again
        // for this size.
        pixels->codepoints.clear();
        pixels->coverage.assign(1, 0);
    }
    for (size_t i = 0; i < pixels->codepoints.size(); ++i) baked.indices_[uint32_t(pixels->codepoints[i])] = int(i);
    Log::Debug("Font {} baked at {} px into a {} x {} atlas", name_, px, pixels->width, pixels->height);
    // White glyphs whose alpha is the coverage, so one shader tints pictures and text alike.
    // The picture is made when a backend uploads the atlas: from the bake's coverage the first
    // time (then let go), baked again for any later upload (another window).
    const int width = pixels->width, height = pixels->height;
    baked.atlas_ = Texture::CreateOnDemand(width, height, [pixels] {
        const std::vector<unsigned char> coverage = TakeCoverage(*pixels);
        std::vector<uint8_t> rgba(coverage.size() * 4, 255);
        for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
        return Texture2D(pixels->width, pixels->height, std::move(rgba), "Font atlas");
    });
    // Draws on the same kept coverage as the picture above: whichever runs first takes it, the
    // other bakes again.
    baked.atlas_->alphaSource = [pixels] { return TakeCoverage(*pixels); };
    baked.atlas_->SetFilterMode(FilterMode::Bilinear);
    baked.atlas_->SetWrapMode(TextureWrapMode::Clamp);
    baked.atlas_->alphaOnly = true;
    return baked;
}

// Falls back to '?', and to -1 when the atlas lacks that too; callers must test for it before
// indexing.
int BakedFont::Index(uint32_t codepoint) const {
    if (auto it = indices_.find(codepoint); it != indices_.end()) return it->second;
    if (auto it = indices_.find('?'); it != indices_.end()) return it->second;
    return -1;
}

float BakedFont::Advance(uint32_t codepoint, uint32_t next) const {
    const int index = Index(codepoint);
    if (index < 0) return 0.0f;
    float advance = reinterpret_cast<const stbtt_packedchar*>(packed_.data())[index].xadvance;
    // Kerning comes in font units, unlike xadvance, which is already in pixels. A next of 0 means
    // the line ends here.
    if (next) advance += float(stbtt_GetCodepointKernAdvance(Info(info_), int(codepoint), int(next))) * scale_;
    return advance;
}

bool BakedFont::Quad(uint32_t codepoint, float x, float baseline, GlyphQuad& out, float scale) const {
    const int index = Index(codepoint);
    if (index < 0 || !atlas_) return false;
    // At baked size the real pen goes to stb, which snaps the quad to whole pixels so texels map
    // one to one. Otherwise the quad is taken at the origin and scaled about the pen.
    const bool exact = scale == 1.0f;
    float penX = exact ? x : 0.0f, penY = 0.0f;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(reinterpret_cast<const stbtt_packedchar*>(packed_.data()), atlas_->width(), atlas_->height(),
                        index, &penX, &penY, &q, 1);
    // Blank glyphs such as the space have an empty box.
    if (q.x1 <= q.x0 || q.y1 <= q.y0) return false;
    // stb measures y downwards from the baseline; the screen runs upwards.
    if (exact)
        out.rect = {q.x0, baseline - q.y1, q.x1, baseline - q.y0};
    else
        out.rect = {x + q.x0 * scale, baseline - q.y1 * scale, x + q.x1 * scale, baseline - q.y0 * scale};
    // v0 is the glyph's top and so belongs to the rectangle's upper edge. With a baseline of 100,
    // q.y0 = -18 and q.y1 = 4 the rectangle spans 96 to 118.
    out.u0 = q.s0, out.v0 = q.t0, out.u1 = q.s1, out.v1 = q.t1;
    return true;
}

int Font::BakedSizeFor(float pixelHeight) {
    const int px = std::clamp(int(std::lround(pixelHeight)), 6, 160);
    // 30 stays 30, 50 goes to 56 and 150 to 160.
    if (px <= 40) return px;
    for (int step : {48, 56, 64, 80, 96, 112, 128, 144})
        if (px <= step) return step;
    return 160;
}

TextLayout Font::Layout(std::string_view utf8, const TextLayoutSettings& settings) {
    const BakedFont& baked = Baked(float(BakedSizeFor(settings.pixelHeight)));
    // Rounded and clamped exactly as in BakedSizeFor, so k never exceeds 1: a height of 50 is
    // drawn from 56 with k about 0.89.
    const float px = std::clamp(float(std::lround(settings.pixelHeight)), 6.0f, 160.0f);
    const float k = px / baked.pixelHeight();  // 1 up to 40 px
    // The baked size's metrics, scaled to the asked size.
    struct Scaled {
        const BakedFont& font;
        float k;
        float Advance(uint32_t c, uint32_t next) const { return font.Advance(c, next) * k; }
        float ascent() const { return font.ascent() * k; }
        float descent() const { return font.descent() * k; }
        float lineHeight() const { return font.lineHeight() * k; }
        bool Quad(uint32_t c, float x, float baseline, GlyphQuad& out) const {
            return font.Quad(c, x, baseline, out, k);
        }
        const std::shared_ptr<Texture>& atlas() const { return font.atlas(); }
    } font{baked, k};
    std::u32string text = DecodeUtf8(utf8);
    // Leaves CR LF as a single line break.
    std::erase(text, U'\r');
    const float maxWidth = settings.rect.width();

    auto measure = [&](size_t a, size_t b) {
        float w = 0.0f;
        // The last character gets no kerning, as its successor stands on another line.
        for (size_t k = a; k < b; ++k) w += font.Advance(text[k], k + 1 < b ? text[k + 1] : 0);
        return w;
    };
    // Lines as [begin, end) ranges of code points.
    std::vector<std::pair<size_t, size_t>> lines;
    // Runs once more at p == size, so empty text gives one empty line and "a\n" gives two. There
    // is thus at least one line, which the block height and the caret depend on.
    for (size_t p = 0; p <= text.size();) {
        const size_t q = std::min(text.find(U'\n', p), text.size());
        if (!settings.wrap || maxWidth <= 0.0f) {
            lines.emplace_back(p, q);
        } else {
            size_t lineStart = p, lastSpace = std::u32string::npos;
            float x = 0.0f;
            for (size_t k = p; k < q; ++k) {
                const float advance = font.Advance(text[k], k + 1 < q ? text[k + 1] : 0);
                // A space never forces a break itself; it may hang over the edge.
                if (text[k] == U' ') {
                    lastSpace = k;
                    x += advance;
                    continue;
                }
                // The second condition puts at least one character on a line, even in a box
                // narrower than a glyph.
                if (x + advance > maxWidth && k > lineStart) {
                    // With advances of 10 and a width of 35, "aa bb" overflows at the first b (30
                    // + 10), so the lines become "aa" and "bb" and the space belongs to neither.
                    if (lastSpace != std::u32string::npos && lastSpace >= lineStart) {
                        lines.emplace_back(lineStart, lastSpace);
                        lineStart = lastSpace + 1;
                    } else {
                        lines.emplace_back(lineStart, k);
                        lineStart = k;
                    }
                    lastSpace = std::u32string::npos;
                    // The part of the word already passed moves to the new line, so its width is
                    // counted again.
                    x = measure(lineStart, k);
                }
                x += advance;
            }
            lines.emplace_back(lineStart, q);
        }
        p = q + 1;
    }

    TextLayout out;
    out.atlas = font.atlas().get();
    out.lineCount = int(lines.size());
    out.lineHeight = font.lineHeight() * settings.lineSpacing;
    const ScreenRect& box = settings.rect;
    const float block = float(lines.size() - 1) * out.lineHeight + (font.ascent() - font.descent());
    const float top = settings.vertical == TextVAlign::Upper    ? box.yMax
                      : settings.vertical == TextVAlign::Middle ? (box.yMin + box.yMax + block) * 0.5f
                                                                : box.yMin + block;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [a, b] = lines[i];
        const float width = measure(a, b);
        out.width = std::max(out.width, width);
        // Rounded from the exact position for each line, so rounding errors do not add up down the
        // block.
        const float baseline = std::round(top - font.ascent() - float(i) * out.lineHeight);
        float x = settings.horizontal == TextHAlign::Left     ? box.xMin
                  : settings.horizontal == TextHAlign::Center ? (box.xMin + box.xMax - width) * 0.5f
                                                              : box.xMax - width;
        x = std::round(x);
        for (size_t k = a; k < b; ++k) {
            GlyphQuad glyph;
            if (font.Quad(text[k], x, baseline, glyph)) out.glyphs.push_back(glyph);
            x += font.Advance(text[k], k + 1 < b ? text[k + 1] : 0);
        }
        // x has now passed the last character; for an empty line it is still the aligned start.
        if (i + 1 == lines.size()) {
            out.caretX = x;
            out.caretBottom = baseline + font.descent();
            out.caretTop = baseline + font.ascent();
        }
    }
    return out;
}

}  // namespace engine
