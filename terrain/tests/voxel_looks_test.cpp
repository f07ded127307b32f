// Voxel looks are shared while in use and forgotten once released, so a process that loads
// level after level does not keep every level's materials.
#include <gtest/gtest.h>

#include "engine/core/Texture2D.h"
#include "terrain/VoxelLooks.h"

namespace {

TEST(VoxelLooksTest, ALookIsSharedWhileUsedAndForgottenOnceReleased) {
    auto base = engine::Material::Create();
    auto dirt = engine::Texture::Create(engine::Texture2D(2, 2));
    auto look = VoxelLooks::WithTexture(base, dirt);
    EXPECT_NE(look, base);
    EXPECT_EQ(look->mainTexture(), dirt.get());
    EXPECT_EQ(VoxelLooks::WithTexture(base, dirt), look) << "one material per look";
    EXPECT_EQ(VoxelLooks::WithTexture(look, dirt), look) << "a look that has the texture is itself";
    const size_t cached = VoxelLooks::CachedLooks();  // this look and any other still in use

    look.reset();  // the level that used it is gone
    auto grass = engine::Texture::Create(engine::Texture2D(2, 2));
    auto next = VoxelLooks::WithTexture(base, grass);
    EXPECT_EQ(VoxelLooks::CachedLooks(), cached) << "the released look was dropped, the new one kept";
}

}  // namespace
