/*
 * Fills, checks and edits an in-memory RGBA picture stored as one flat byte array. Both
 * constructors leave the dimensions and the array in agreement, and the pixel accessors rely on
 * that when they turn coordinates into byte offsets.
 */
#include "engine/core/Texture2D.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Texture2D::Texture2D(int width, int height, Color32 fill, std::string name_)
    : name(std::move(name_)), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    pixels_.resize(std::size_t(width_) * std::size_t(height_) * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba, std::string name_)
    : name(std::move(name_)) {
    // The signs are tested first because a negative int cast to size_t would wrap to a huge
    // number.
    const bool valid = width >= 0 && height >= 0 && rgba.size() == std::size_t(width) * std::size_t(height) * 4;
    if (!valid) {
        Log::Error("Texture2D '{}': {} bytes of pixels do not make a {}x{} RGBA picture; left empty", name, rgba.size(),
                   width, height);
        return;
    }
    // Dimensions are set only after the check, so a rejected picture stays 0 × 0.
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (!Contains(x, y)) return Color32(0, 0, 0, 0);
    // Four bytes per pixel: in a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    return Color32(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (!Contains(x, y)) return;
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    pixels_[i] = color.r;
    pixels_[i + 1] = color.g;
    pixels_[i + 2] = color.b;
    pixels_[i + 3] = color.a;
}

}  // namespace engine
