#pragma once
// A picture in main memory: width × height pixels of 8-bit RGBA, row 0 at the top.
// The renderer uploads it; decoding from file formats lives in the platform layer.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"

namespace engine {

class Texture2D {
public:
    Texture2D() = default;
    // A picture of one colour. Negative sizes count as 0.
    Texture2D(int width, int height, Color32 fill = {}, std::string name = "");
    // Takes `rgba` as decoded rows; its size must be width * height * 4 (otherwise the picture
    // is left empty, 0 × 0, with an error logged).
    Texture2D(int width, int height, std::vector<std::uint8_t> rgba, std::string name = "");

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // width * height * 4 bytes: R, G, B, A for each pixel, row by row from the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Outside the picture GetPixel returns transparent black and SetPixel does nothing.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);

    std::string name;

private:
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
