// The picture decoder (badge pictures and ads from the network): any bytes give a picture
// of a supported size or a reason.
#include "engine/platform/http/TextureDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto texture = engine::DecodeTexture(fuzz::Text(data, size), "fuzz", &error);
    if (!texture && error.empty()) fuzz::Fail("a refused picture without a reason");
    if (texture && (texture->width() < 1 || texture->height() < 1 || texture->width() > engine::kMaxTextureSide ||
                    texture->height() > engine::kMaxTextureSide))
        fuzz::Fail("a picture of an unsupported size");
    return 0;
}
