#pragma once
// How a surface looks: a shader chosen by name, a colour, a main texture with offset and
// scale. Loaded by path (".material.json") or made and changed in code; every change
// bumps version() so that cached draws (voxel chunks) notice.
//
//   { "shader": "Lit", "color": [0.55, 0.4, 0.25, 1], "mainTexture": "Textures/Dirt",
//     "mainTextureOffset": [0, 0], "mainTextureScale": [1, 1], "smoothness": 0.1 }
//
// Shaders: "Lit" (lit, shadowed), "Unlit", "Transparent" (lit, alpha blended),
// "VertexColor" (lit, tinted by the mesh's colours; every shader multiplies them in, unless
// "vertexColors": false, for meshes whose colours carry data rather than a look: a dent's
// depth in a Deformable's alpha, say).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ShaderKind { Lit, Unlit, Transparent, VertexColor };

// Known names (any case; "Standard" and "Diffuse" mean Lit). False for an unknown name.
bool ParseShaderName(std::string_view name, ShaderKind& kind);
const char* ShaderName(ShaderKind kind);

class Material final : public Asset {
public:
    static constexpr const char* kExtension = ".material.json";
    static std::shared_ptr<Material> Decode(std::string bytes, const std::string& file, std::string& error);
    static std::shared_ptr<Material> Create(ShaderKind shader = ShaderKind::Lit, Color color = Color::White());
    // A copy that can be changed without touching the original.
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    std::string name;

    ShaderKind shader() const { return shader_; }
    void SetShader(ShaderKind shader) {
        shader_ = shader;
        Touch();
    }
    const Color& color() const { return color_; }
    void SetColor(const Color& color) {
        color_ = color;
        Touch();
    }
    float smoothness() const { return smoothness_; }
    void SetSmoothness(float value) {
        smoothness_ = value;
        Touch();
    }

    // Whether the mesh's vertex colours tint the surface (true unless the file says false).
    bool vertexColors() const { return vertexColors_; }
    void SetVertexColors(bool value) {
        vertexColors_ = value;
        Touch();
    }

    // The main texture; a texture named by path is loaded on first use (main thread).
    Texture* mainTexture() const;
    const std::string& mainTexturePath() const { return mainTexturePath_; }
    void SetMainTexture(std::shared_ptr<Texture> texture);
    void SetMainTexture(std::string_view resourcePath);
    const Vector2& mainTextureOffset() const { return offset_; }
    const Vector2& mainTextureScale() const { return scale_; }
    void SetMainTextureOffset(const Vector2& offset) {
        offset_ = offset;
        Touch();
    }
    void SetMainTextureScale(const Vector2& scale) {
        scale_ = scale;
        Touch();
    }

    bool isTransparent() const { return shader_ == ShaderKind::Transparent; }
    uint64_t version() const { return version_; }
    // Marks a material whose changes the voxel grids must hear of (one drawing a voxel cell):
    // a change to any such material bumps watchedChanges(), so the grids look at every voxel
    // only then instead of comparing versions each frame.
    void WatchChanges() const { watched_ = true; }
    static uint64_t watchedChanges() { return watchedChanges_.load(std::memory_order_relaxed); }
    // Two materials that draw the same way (shader, colour, texture, offset, scale).
    bool SameLook(const Material& other) const;
    size_t LookHash() const;

private:
    void Touch() {
        ++version_;
        if (watched_) watchedChanges_.fetch_add(1, std::memory_order_relaxed);
    }

    ShaderKind shader_ = ShaderKind::Lit;
    Color color_ = Color::White();
    float smoothness_ = 0.1f;
    bool vertexColors_ = true;
    std::string mainTexturePath_;
    mutable std::shared_ptr<Texture> mainTexture_;
    mutable bool textureResolved_ = true;
    Vector2 offset_{0.0f, 0.0f};
    Vector2 scale_{1.0f, 1.0f};
    uint64_t version_ = 1;
    mutable bool watched_ = false;
    static inline std::atomic<uint64_t> watchedChanges_{0};
};

}  // namespace engine
