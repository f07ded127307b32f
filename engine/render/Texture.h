#pragma once
// Textures the renderer samples: pictures (loaded by path from the Resources folder as PNG,
// or made in code from a Texture2D) and render textures (off-screen targets a camera draws
// into, read back as a Texture2D).

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Texture2D.h"
#include "engine/render/GpuResource.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset, public GpuResource {
public:
    static constexpr const char* kExtension = ".png";
    static std::shared_ptr<Texture> Decode(std::string bytes, const std::string& file, std::string& error);
    static std::shared_ptr<Texture> Create(Texture2D image);
    // A picture of a known size made only when a backend asks for it (see pixelSource): it
    // starts released, so a texture never drawn never holds pixels.
    static std::shared_ptr<Texture> CreateOnDemand(int width, int height, std::function<Texture2D()> source);

    virtual int width() const { return pixelsReleased_ ? releasedWidth_ : image.width(); }
    virtual int height() const { return pixelsReleased_ ? releasedHeight_ : image.height(); }
    virtual bool isRenderTexture() const { return false; }

    // The pixels; after editing them call Apply() so the GPU copy follows.
    Texture2D image;
    void Apply() { MarkChanged(); }

    // A picture that can be made again (a font atlas from its coverage) need not stay in
    // memory once a GPU holds it: a backend that has uploaded it calls ReleasePixels, which
    // frees `image` and keeps the size, and a backend that needs the pixels again (another
    // window) calls RestorePixels. Without `pixelSource` both do nothing.
    std::function<Texture2D()> pixelSource;
    // White everywhere, only the alpha varies (a font atlas): a backend may keep one byte a
    // texel and read it back as white with that alpha. With `alphaSource` it can have those
    // bytes (row by row, as `image` would hold them) without making the picture.
    bool alphaOnly = false;
    std::function<std::vector<uint8_t>()> alphaSource;
    bool pixelsReleased() const { return pixelsReleased_; }
    void ReleasePixels() const;
    void RestorePixels() const;

    FilterMode filterMode() const { return filterMode_; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetFilterMode(FilterMode mode) {
        filterMode_ = mode;
        MarkChanged();
    }
    void SetWrapMode(TextureWrapMode mode) {
        wrapMode_ = mode;
        MarkChanged();
    }

private:
    FilterMode filterMode_ = FilterMode::Trilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    mutable bool pixelsReleased_ = false;
    mutable int releasedWidth_ = 0, releasedHeight_ = 0;
};

class RenderTexture final : public Texture {
public:
    static std::shared_ptr<RenderTexture> Create(int width, int height, std::string name = "RenderTexture");

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isRenderTexture() const override { return true; }
    std::string name;

    // The target's current pixels (row 0 at the top). Without a GPU backend the picture is
    // the colour it was last cleared to in code (transparent black at first).
    Texture2D ReadPixels() const;
    // Fills the target with one colour right away (on the GPU when there is one).
    void Clear(Color color);
    const Color& clearedTo() const { return clearedTo_; }

private:
    int width_ = 0;
    int height_ = 0;
    Color clearedTo_ = Color::Clear();
};

}  // namespace engine
