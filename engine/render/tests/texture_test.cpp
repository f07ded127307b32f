// Pictures loaded from files: held as the file's bytes until drawn or read, the same pixels
// whenever they are made again, and an edited picture kept as edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/AtomicFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

Texture2D Checker() {
    Texture2D picture(3, 2, Color32(10, 20, 30, 255), "Checker");
    picture.SetPixel(0, 0, Color32(250, 0, 0, 255));
    picture.SetPixel(2, 1, Color32(0, 0, 250, 128));
    return picture;
}

std::string PngBytes(const Texture2D& picture) {
    // One file per process: ctest runs these tests side by side.
    const auto file =
        std::filesystem::temp_directory_path() / ("tessvale_texture_test_" + std::to_string(getpid()) + ".png");
    std::string error;
    EXPECT_TRUE(WritePng(picture, file.string(), error)) << error;
    auto bytes = ReadTextFile(file, &error);
    std::filesystem::remove(file);
    return bytes ? *bytes : std::string();
}

TEST(TextureFile, HoldsTheFileUntilReadAndMakesTheSamePixelsAgain) {
    const Texture2D picture = Checker();
    std::string error;
    auto texture = Texture::Decode(PngBytes(picture), "Checker.png", error);
    ASSERT_TRUE(texture) << error;
    EXPECT_TRUE(texture->pixelsReleased()) << "decoded to check it, then held as its bytes";
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->image().pixels(), picture.pixels());
    EXPECT_FALSE(texture->pixelsReleased());
    // Let go of after an upload and read again.
    texture->ReleasePixels();
    EXPECT_TRUE(texture->pixelsReleased());
    EXPECT_EQ(texture->image().pixels(), picture.pixels());
}

TEST(TextureFile, AnEditedPictureIsKeptAsEdited) {
    std::string error;
    auto texture = Texture::Decode(PngBytes(Checker()), "Checker.png", error);
    ASSERT_TRUE(texture) << error;
    texture->EditImage().SetPixel(1, 1, Color32(1, 2, 3, 255));
    texture->Apply();
    texture->ReleasePixels();  // as a backend does after uploading it
    EXPECT_FALSE(texture->pixelsReleased());
    EXPECT_EQ(texture->image().GetPixel(1, 1), Color32(1, 2, 3, 255));
}

TEST(TextureFile, ABadFileIsRefused) {
    std::string error;
    EXPECT_FALSE(Texture::Decode("not a picture", "Bad.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
