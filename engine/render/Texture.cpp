#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/http/TextureDecoder.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// The bytes by value, as every asset decoder takes them (Resources.h): callers move them in.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::shared_ptr<Texture> Texture::Decode(std::string bytes, const std::string& file, std::string& error) {
    auto image = DecodeTexture(bytes, file, &error);
    if (!image) return nullptr;
    // Decoded once to check the file and learn its size, then held as the file's bytes (a
    // tenth of the pixels, or less) until drawn or read.
    auto source = std::make_shared<const std::string>(std::move(bytes));
    auto texture = Create(std::move(*image));
    texture->pixelSource = [source, file] {
        std::string problem;
        auto again = DecodeTexture(*source, file, &problem);
        if (!again) Log::Error("Picture {} could not be decoded again: {}", file, problem);
        return again ? std::move(*again) : Texture2D{};
    };
    texture->ReleasePixels();
    return texture;
}

std::shared_ptr<Texture> Texture::Create(Texture2D picture) {
    auto texture = std::make_shared<Texture>();
    texture->image_ = std::move(picture);
    return texture;
}

Texture2D& Texture::EditImage() {
    RestorePixels();
    pixelSource = nullptr;
    alphaSource = nullptr;
    return image_;
}

std::shared_ptr<Texture> Texture::CreateOnDemand(int width, int height, std::function<Texture2D()> source) {
    auto texture = std::make_shared<Texture>();
    texture->pixelSource = std::move(source);
    texture->releasedWidth_ = width;
    texture->releasedHeight_ = height;
    texture->pixelsReleased_ = texture->pixelSource != nullptr;
    return texture;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, std::string name) {
    auto texture = std::make_shared<RenderTexture>();
    texture->width_ = std::clamp(width, 1, 8192);
    texture->height_ = std::clamp(height, 1, 8192);
    texture->name = std::move(name);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->SetFilterMode(FilterMode::Bilinear);
    return texture;
}

Texture2D RenderTexture::ReadPixels() const {
    if (RenderSystem* system = RenderSystem::Current()) {
        if (auto pixels = system->ReadRenderTexture(*this)) return std::move(*pixels);
    }
    return Texture2D(width_, height_, Color32(clearedTo_), name);
}

void RenderTexture::Clear(Color color) {
    clearedTo_ = color;
    if (RenderSystem* system = RenderSystem::Current()) system->ClearRenderTexture(*this, color);
}

// The picture itself stays the same (held by the GPU, or made again), so these are const.
void Texture::ReleasePixels() const {
    if (pixelsReleased_ || !pixelSource) return;
    releasedWidth_ = image_.width();
    releasedHeight_ = image_.height();
    pixelsReleased_ = true;
    image_ = Texture2D{};
}

void Texture::RestorePixels() const {
    if (!pixelsReleased_) return;
    image_ = pixelSource();
    pixelsReleased_ = false;
}

}  // namespace engine
