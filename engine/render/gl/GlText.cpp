#include "engine/render/gl/GlText.h"

#include <cstdlib>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

namespace {
constexpr int kAtlasW = 512, kAtlasH = 256;
constexpr float kPixelHeight = 22.0f;
}  // namespace

std::filesystem::path FindFontFile(const std::string& fileName, const std::filesystem::path& assetsRoot) {
    std::error_code ec;
    if (const char* env = std::getenv("TESSVALE_FONT"); env && *env && std::filesystem::exists(env, ec)) return env;
    std::vector<std::filesystem::path> roots;
    if (!assetsRoot.empty()) roots.push_back(assetsRoot / "Fonts");
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) roots.push_back(std::filesystem::path(dataHome) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        roots.push_back(std::filesystem::path(home) / ".local/share/fonts");
        roots.push_back(std::filesystem::path(home) / ".fonts");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) roots.push_back(std::filesystem::path(dirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    for (const auto& root : roots)
        for (const char* sub : {"", "truetype/dejavu", "TTF", "dejavu", "truetype", "dejavu-sans-mono-fonts"}) {
            const auto candidate = root / sub / fileName;
            if (std::filesystem::exists(candidate, ec)) return candidate;
        }
    return {};
}

bool GlText::Init(const std::filesystem::path& assetsRoot) {
    const auto file = FindFontFile("DejaVuSansMono.ttf", assetsRoot);
    if (file.empty()) {
        Log::Warn("No DejaVuSansMono.ttf found (set TESSVALE_FONT): the statistics overlay is off");
        return false;
    }
    std::string error;
    const auto bytes = ReadTextFile(file, &error);
    if (!bytes) {
        Log::Warn("Font {} not read: {}", file.string(), error);
        return false;
    }
    std::vector<unsigned char> atlas(size_t(kAtlasW) * kAtlasH);
    bakedChars_.resize(sizeof(stbtt_bakedchar) * 96);
    auto* chars = reinterpret_cast<stbtt_bakedchar*>(bakedChars_.data());
    if (stbtt_BakeFontBitmap(reinterpret_cast<const unsigned char*>(bytes->data()), 0, kPixelHeight, atlas.data(), kAtlasW,
                             kAtlasH, 32, 96, chars) <= 0) {
        Log::Warn("Font {} could not be baked", file.string());
        return false;
    }
    // A solid corner block for the panel behind the text (glyphs fill the atlas from the top).
    for (int y = kAtlasH - 4; y < kAtlasH; ++y)
        for (int x = kAtlasW - 4; x < kAtlasW; ++x) atlas[size_t(y) * kAtlasW + size_t(x)] = 255;
    lineHeight_ = kPixelHeight;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasW, kAtlasH, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

GlText::~GlText() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

int GlText::Draw(Program& program, const std::string& text, int width, int height, float scale) {
    if (!ready_ || text.empty() || !program.valid()) return 0;
    const auto* chars = reinterpret_cast<const stbtt_bakedchar*>(bakedChars_.data());
    std::vector<float> v;
    auto quad = [&v](float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, const float* c) {
        const float corners[6][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1},
                                     {x0, y0, s0, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
        for (const auto& p : corners) v.insert(v.end(), {p[0], p[1], p[2], p[3], c[0], c[1], c[2], c[3]});
    };
    // Measure, draw a dark panel behind, then the glyphs (baked at 1x, placed at `scale`).
    const float margin = 8.0f * scale;
    float x = 0.0f, y = 0.0f;
    std::vector<stbtt_aligned_quad> glyphs;
    for (unsigned char ch : text) {
        if (ch < 32 || ch >= 128) ch = '?';
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(chars, kAtlasW, kAtlasH, ch - 32, &x, &y, &q, 1);
        glyphs.push_back(q);
    }
    const float panel[4] = {0.05f, 0.06f, 0.08f, 0.6f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float ts = (float(kAtlasW) - 2.0f) / kAtlasW, tt = (float(kAtlasH) - 2.0f) / kAtlasH;
    quad(0, 0, x * scale + margin * 2.0f, lineHeight_ * scale + margin * 2.0f, ts, tt, ts, tt, panel);
    for (const auto& q : glyphs)
        quad(margin + q.x0 * scale, margin + (q.y0 + lineHeight_ * 0.8f) * scale, margin + q.x1 * scale,
             margin + (q.y1 + lineHeight_ * 0.8f) * scale, q.s0, q.t0, q.s1, q.t1, white);

    program.Use();
    glUniform2f(program.Uniform("uScreen"), float(width), float(height));
    glUniform1i(program.Uniform("uMainTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 8));
    glBindVertexArray(0);
    return 1;
}

}  // namespace engine::gl
