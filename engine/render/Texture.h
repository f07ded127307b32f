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

    virtual int width() const { return pixelsReleased_ ? releasedWidth_ : image_.width(); }
    virtual int height() const { return pixelsReleased_ ? releasedHeight_ : image_.height(); }
    virtual bool isRenderTexture() const { return false; }

    // The pixels (made again first if they were let go of).
    const Texture2D& image() const {
        RestorePixels();
        return image_;
    }
    // The pixels to edit; call Apply() afterwards so the GPU copy follows. An edited picture is
    // the texture's own from then on: it is never let go of nor made again from its source.
    Texture2D& EditImage();
    void SetImage(Texture2D picture) { EditImage() = std::move(picture); }
    void Apply() { MarkChanged(); }

    // A picture that can be made again (a font atlas from its coverage, a picture file from its
    // bytes) need not stay in memory once a GPU holds it: a backend that has uploaded it calls
    // ReleasePixels, which frees the pixels and keeps the size, and image() or a backend that
    // needs them again (another window) calls RestorePixels. Without `pixelSource` both do
    // nothing.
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
    mutable Texture2D image_;  // empty while let go of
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
