#include "engine/platform/http/TextureDecoder.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The decoder library also reads Photoshop, Radiance HDR, Softimage PIC and PNM files, which no
// picture of ours is: they are refused before it sees them (less to trust; its PNM header
// reader overflows on long numbers).
bool OtherFormat(std::string_view bytes) {
    for (std::string_view magic :
         {std::string_view("8BPS"), std::string_view("#?RADIANCE"), std::string_view("#?RGBE"),
          std::string_view("\x53\x80\xF6\x34"), std::string_view("P5"), std::string_view("P6")})
        if (bytes.starts_with(magic)) return true;
    return false;
}

// False when a PNG's chunks claim more bytes than there are: the decoder would first grow its
// buffer to the claimed size (gigabytes, from a hundred-byte file) and only then find the data
// missing. Bytes that are not a PNG pass.
bool PngChunksFit(std::string_view bytes) {
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    if (!bytes.starts_with(kSignature)) return true;
    std::size_t at = kSignature.size();
    // Each chunk: length, type, data, CRC. The decoder sizes its buffer as soon as it has read
    // a chunk's length and type, so a chunk whose data is not there is refused even when the
    // bytes end right after its type.
    while (at + 8 <= bytes.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
        if (length > bytes.size() - at - 8) return false;
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += 12 + std::size_t(length);
    }
    return true;  // cut short: the decoder says so
}

// False when a JPEG's Huffman table (DHT) holds more than 256 codes: the decoder writes them
// into 257-entry arrays without counting, past the end of its tables. Bytes that are not a
// JPEG pass.
bool JpegHuffmanTablesFit(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The decoder takes any number of 0xFF fill bytes before the start-of-image marker.
    std::size_t at = 0;
    while (at < bytes.size() && byte(at) == 0xFF) ++at;
    if (at == 0 || at >= bytes.size() || byte(at) != 0xD8) return true;
    ++at;
    while (at + 1 < bytes.size()) {
        if (byte(at) != 0xFF) {  // entropy-coded data after a scan: look for the next marker
            ++at;
            continue;
        }
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xD8) {
            at += 2;  // a stuffed byte or a marker without a length
            continue;
        }
        if (marker == 0xD9 || at + 4 > bytes.size()) return true;  // end of image, or cut short
        const std::size_t length = std::size_t(byte(at + 2)) << 8 | byte(at + 3);
        const std::size_t end = std::min(bytes.size(), at + 2 + length);
        if (marker == 0xC4) {
            // A table cut short by the end of the bytes is still read: the decoder reads
            // zeros past the end, so only the counts that are there add up.
            for (std::size_t table = at + 4; table < end;) {
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16 && table + i < bytes.size(); ++i) codes += byte(table + i);
                if (codes > 256) return false;
                table += 17 + codes;
            }
        }
        at += 2 + std::max<std::size_t>(length, 2);
    }
    return true;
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

    // The decoder trusts these: checked before it reads even the header.
    if (OtherFormat(bytes)) {
        SetError(error, "not a picture of a supported format (PNG, JPEG, BMP, GIF, TGA)");
        return std::nullopt;
    }
    if (!JpegHuffmanTablesFit(bytes)) {
        SetError(error, "a JPEG Huffman table holds more than 256 codes (damaged?)");
        return std::nullopt;
    }
    if (!PngChunksFit(bytes)) {
        SetError(error, "a PNG chunk claims more bytes than the picture has (damaged?)");
        return std::nullopt;
    }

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
    if (std::size_t(width) * std::size_t(height) > bytes.size() * kMaxPixelsPerByte + kAlwaysAllowedPixels) {
        SetError(error, fmt::format("a picture of {}x{} pixels cannot come from {} bytes (damaged?)", width, height,
                                    bytes.size()));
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
