// The picture decoder (badge pictures and ads come from the network): pictures of the
// supported formats decode; damaged, oversized and hostile bytes are refused with a reason.
#include "engine/platform/http/TextureDecoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>

namespace engine {
namespace {

// A greyscale PNG of w x h pixels, all `shade`.
std::string Png(uint32_t w, uint32_t h, uint8_t shade) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, uint32_t(data.size()));
        const std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) raw += '\0' + std::string(w, char(shade));
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(packedSize);
    std::string header;
    be32(header, w);
    be32(header, h);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

TEST(TextureDecoder, PicturesDecodeAndHostileBytesAreRefusedWithAReason) {
    std::string error;
    const auto small = DecodeTexture(Png(3, 2, 200), "small", &error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->width(), 3);
    EXPECT_EQ(small->height(), 2);
    // One colour compresses very well: a 1024 x 1024 picture of a few kilobytes is fine.
    const std::string plain = Png(1024, 1024, 7);
    EXPECT_LT(plain.size(), 8000u);
    EXPECT_TRUE(DecodeTexture(plain, "plain", &error)) << error;

    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"empty", "", "empty body"},
        {"not a picture", "<html>502</html>", "not a picture"},
        // A PNM header whose width overflows the library's reader; PNM is not ours to read anyway.
        {"PNM", "P5" + std::string(60, '5') + "B4S", "not a picture of a supported format"},
        {"Photoshop", std::string("8BPS\x00\x01", 6), "not a picture of a supported format"},
        {"cut short", Png(3, 2, 200).substr(0, 40), "does not decode"},
        {"too wide", Png(9000, 1, 0), "outside the supported size"},
        // A Huffman table counting 257 codes: the decoder would write past its 257-entry tables.
        {"JPEG table of 257 codes",
         std::string("\xFF\xD8\xFF\xC4\x01\x14\x00", 7) + std::string(14, '\0') + "\xFF\x02" +
             std::string(257, '\x01') + std::string("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00\xFF\xD9", 15),
         "a JPEG Huffman table holds more than 256 codes"},
        // The same after fill bytes, which the decoder skips.
        {"JPEG table after fill bytes",
         std::string(12, '\xFF') + std::string("\xD8\xFF\xC4\x01\x00\x00", 6) + std::string(8, '\0') +
             "\x3D\x31\x21\xFF\xFF\xFF",
         "a JPEG Huffman table holds more than 256 codes"},
        // The same, cut short: the decoder reads zeros past the end, the counts there add up.
        {"JPEG table cut short",
         std::string("\xFF\xD8\xFF\xFF\xC4\xC4\x01\x00\x00\x00\x00\x00\x00\x1E\xC4\xC4\xC4", 17),
         "a JPEG Huffman table holds more than 256 codes"},
        // 19 bytes of TGA header claiming 4114 x 6186 pixels: hundreds of megabytes to fill.
        {"tiny file, huge picture",
         std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x23\x00\x2a\x12\x10\x2a\x18\x10\x40\x28", 19),
         "a picture of 4114x6186 pixels cannot come from 19 bytes"},
    };
    // A chunk whose length claims 2 GB: the decoder would grow its buffer to that first.
    std::string claims = Png(3, 2, 200);
    const size_t idat = claims.find("IDAT") - 4;
    claims.replace(idat, 4, std::string("\x80\x00\x00\x00", 4));
    EXPECT_FALSE(DecodeTexture(claims, "claims", &error));
    EXPECT_NE(error.find("a PNG chunk claims more bytes than the picture has"), std::string::npos) << error;
    // The same with the bytes ending right after that chunk's length and type.
    claims.resize(idat + 8);
    EXPECT_FALSE(DecodeTexture(claims, "claims", &error));
    EXPECT_NE(error.find("a PNG chunk claims more bytes than the picture has"), std::string::npos) << error;

    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_FALSE(DecodeTexture(c.bytes, c.name, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
