// Text layout with DejaVu Sans: line breaks, wrapping at spaces and inside long words,
// alignment in the box, and the caret after the last character.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

class FontLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load("DejaVuSans.ttf", engine::testing::ProjectAssetsPath(), error);
        if (!font) GTEST_SKIP() << error;
    }
    TextLayout Lay(const char* text, float width, TextHAlign h = TextHAlign::Left, TextVAlign v = TextVAlign::Upper,
                   bool wrap = true) {
        TextLayoutSettings s;
        s.rect = {100, 100, 100 + width, 400};
        s.pixelHeight = 20;
        s.horizontal = h;
        s.vertical = v;
        s.wrap = wrap;
        return font->Layout(text, s);
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontLayout, BreaksAtNewlinesAndWrapsToTheBox) {
    struct Case {
        const char* text;
        float width;
        bool wrap;
        int lines;
    };
    const Case cases[] = {
        {"one line", 500, true, 1},
        {"two\nlines", 500, true, 2},
        {"trailing\n", 500, true, 2},
        {"the quick brown fox jumps over the lazy dog", 120, true, 4},
        {"the quick brown fox jumps over the lazy dog", 120, false, 1},
        {"Supercalifragilisticexpialidocious", 80, true, 4},  // a word longer than the box is cut
        {"", 100, true, 1},
    };
    for (const Case& c : cases) {
        const TextLayout layout = Lay(c.text, c.width, TextHAlign::Left, TextVAlign::Upper, c.wrap);
        EXPECT_EQ(layout.lineCount, c.lines) << c.text;
        if (c.wrap) EXPECT_LE(layout.width, c.width + 0.5f) << c.text;
        for (const GlyphQuad& g : layout.glyphs) {
            EXPECT_LE(g.rect.yMax, 400.5f) << "upper alignment keeps glyphs below the top";
            if (c.wrap) EXPECT_LE(g.rect.xMax, 100 + c.width + 2.0f) << c.text;
        }
    }
    // Lines go down the screen (y is up) by the line height.
    const TextLayout two = Lay("A\nA", 500);
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_NEAR(two.glyphs[0].rect.yMin - two.glyphs[1].rect.yMin, two.lineHeight, 1.0f);
    EXPECT_GE(two.lineHeight, 20.0f);
}

TEST_F(FontLayout, AlignsInTheBoxAndPlacesTheCaret) {
    const TextLayout left = Lay("Hi", 300, TextHAlign::Left, TextVAlign::Upper);
    const TextLayout center = Lay("Hi", 300, TextHAlign::Center, TextVAlign::Middle);
    const TextLayout right = Lay("Hi", 300, TextHAlign::Right, TextVAlign::Lower);
    ASSERT_EQ(left.glyphs.size(), 2u);
    auto minX = [](const TextLayout& l) { return l.glyphs.front().rect.xMin; };
    auto maxX = [](const TextLayout& l) { return l.glyphs.back().rect.xMax; };
    EXPECT_NEAR(minX(left), 100, 3.0f);
    EXPECT_NEAR(maxX(right), 400, 3.0f);
    EXPECT_NEAR((minX(center) + maxX(center)) / 2, 250, 3.0f);
    EXPECT_NEAR((center.glyphs[0].rect.yMin + center.glyphs[0].rect.yMax) / 2, 250, 4.0f);
    EXPECT_NEAR(right.glyphs[0].rect.yMin, 100, 6.0f);
    EXPECT_NEAR(left.caretX, 100 + left.width, 1.0f);
    EXPECT_GT(left.caretTop - left.caretBottom, 18.0f);
    EXPECT_NE(left.atlas, nullptr);
}

}  // namespace

TEST_F(FontLayout, LargeTextsShareAFewAtlasesAndKeepTheirSize) {
    // A caption shrinking from 110 to 66 px (a scale tween) bakes a handful of atlases, not one
    // per frame, and each size is still drawn at its own height.
    std::vector<const Texture*> atlases;
    float lastWidth = 1e9f;
    for (int px = 110; px >= 66; --px) {
        TextLayoutSettings s;
        s.rect = {0, 0, 4000, 400};
        s.pixelHeight = float(px);
        s.wrap = false;
        const TextLayout layout = font->Layout("Level 1 of 9", s);
        if (std::find(atlases.begin(), atlases.end(), layout.atlas) == atlases.end()) atlases.push_back(layout.atlas);
        EXPECT_NEAR(layout.lineHeight, float(px), 1.0f) << px;
        EXPECT_LT(layout.width, lastWidth) << px;
        lastWidth = layout.width;
        ASSERT_FALSE(layout.glyphs.empty());
        const GlyphQuad& l = layout.glyphs[0];  // a capital L: about 0.63 of the size tall
        EXPECT_NEAR(l.rect.yMax - l.rect.yMin, float(px) * 0.634f, 2.0f) << px;
    }
    EXPECT_LE(atlases.size(), 4u);
    // Small texts keep an atlas of their own size.
    EXPECT_EQ(Font::BakedSizeFor(20.0f), 20);
    EXPECT_EQ(Font::BakedSizeFor(39.6f), 40);
}

TEST_F(FontLayout, AnAtlasHoldsNoPixelsUntilUploadedAndIsMadeAgainTheSame) {
    const Texture& atlas = *font->Baked(20.0f).atlas();
    EXPECT_TRUE(atlas.pixelsReleased()) << "a baked atlas nothing has drawn holds no picture";
    ASSERT_GT(atlas.width(), 1);
    // The first picture comes from the bake itself, a later one from baking again: same pixels.
    atlas.RestorePixels();
    const Texture2D first = atlas.image();
    atlas.ReleasePixels();
    atlas.RestorePixels();
    ASSERT_EQ(first.width(), atlas.width());
    ASSERT_EQ(first.height(), atlas.height());
    EXPECT_EQ(first.pixels(), atlas.image().pixels());
    const auto& rgba = first.pixels();
    size_t covered = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > 0 ? 1 : 0;
    EXPECT_GT(covered, rgba.size() / 4 / 20) << "the glyphs are drawn into the atlas";
    // A backend may take the alpha alone: the same bytes as the picture's alpha.
    ASSERT_TRUE(atlas.alphaSource);
    const std::vector<uint8_t> alpha = atlas.alphaSource();
    ASSERT_EQ(alpha.size(), rgba.size() / 4);
    for (size_t i = 0; i < alpha.size(); ++i)
        if (alpha[i] != rgba[i * 4 + 3]) FAIL() << "texel " << i << " differs";
}
