#pragma once
// A line of text over the frame (the F3 statistics), from DejaVu Sans Mono baked with
// stb_truetype. The font is looked for in TESSVALE_FONT, the assets' Fonts folder and the
// usual system font folders; without it the overlay is skipped with one warning.

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::gl {

class Program;

class GlText {
public:
    ~GlText();
    // Returns false (and draws nothing later) when no font file is found.
    bool Init(const std::filesystem::path& assetsRoot);
    // Draws `text` at the top-left corner of a `width` × `height` pixel target.
    // Returns the number of draw calls made.
    int Draw(Program& program, const std::string& text, int width, int height, float scale);

private:
    bool ready_ = false;
    GLuint texture_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<unsigned char> bakedChars_;  // stbtt_bakedchar[96], kept opaque here
    float lineHeight_ = 0.0f;
};

// The first font file found for `fileName` (see above), or empty.
std::filesystem::path FindFontFile(const std::string& fileName, const std::filesystem::path& assetsRoot);

}  // namespace engine::gl
