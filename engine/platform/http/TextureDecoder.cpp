#include "engine/platform/http/TextureDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Texture2D> DecodeTexture(std::string_view bytes, std::string name, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty body");
        return std::nullopt;
    }
    if (bytes.size() > std::size_t(INT_MAX)) {
        SetError(error, "body too large");
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = int(bytes.size());

    // Read the size first so that a hostile header cannot make us allocate gigabytes.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        SetError(error, fmt::format("not a picture ({})", stbi_failure_reason()));
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        SetError(error, fmt::format("picture of {}x{} pixels is outside the supported size", width, height));
        return std::nullopt;
    }

    stbi_uc* decoded = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!decoded) {
        SetError(error, fmt::format("picture does not decode ({})", stbi_failure_reason()));
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgba(decoded, decoded + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(decoded);
    return Texture2D(width, height, std::move(rgba), std::move(name));
}

}  // namespace engine
