#pragma once
// Decodes PNG, JPEG, BMP, GIF (first frame) and TGA bytes into an RGBA Texture2D.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Texture2D.h"

namespace engine {

// Pictures larger than this on either side are refused rather than allocated.
inline constexpr int kMaxTextureSide = 8192;
// No format packs more pixels into a byte than deflate's best ratio (about 1032 to 1), so a
// header claiming more pixels than that (plus a small picture's worth) for the bytes given is
// a damaged or hostile file: decoding it would allocate and fill hundreds of megabytes.
inline constexpr std::size_t kMaxPixelsPerByte = 1032;
inline constexpr std::size_t kAlwaysAllowedPixels = std::size_t{64} * 64;

// Returns the picture, or nullopt with the reason in `error` (the bytes are not a picture of a
// known format, are truncated, or are too large). Does not log; does not touch the engine, so
// it may run on any thread.
std::optional<Texture2D> DecodeTexture(std::string_view bytes, std::string name, std::string* error = nullptr);

}  // namespace engine
