// tessvale-terrain's render: a PNG of the expected size whose columns are shaded by how much of
// them is dug, piles marked on the play grid, and no partial or temporary files left behind.
#include <gtest/gtest.h>

#include "engine/platform/http/TextureDecoder.h"
#include "engine/testing/TempDir.h"
#include "terrain/TerrainFile.h"
#include "tools/terrain/TerrainTool.h"
#include "tools/terrain/tests/ToolTestSupport.h"

namespace {

using namespace tool_test;
using engine::Color32;
using engine::testing::TempDir;

engine::Texture2D ReadPng(const std::filesystem::path& path) {
    std::string error;
    auto image = engine::DecodeTexture(Bytes(path), path.filename().string(), &error);
    EXPECT_TRUE(image) << error;
    return image.value_or(engine::Texture2D{});
}

int FileCount(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(TerrainToolRender, ColumnsAreShadedByWhatIsDug) {
    // The 3 × 2 × 2 sample (cells 1.5 wide and long, origin (0, 0, 0.1)) with column k=0, i=0 dug
    // out in both grids, column k=0, i=1 half dug in play, and a pile over column k=2, i=1.
    std::string error;
    auto data = TerrainFile::Read(Sample("Sample_3x2x2.xml"), error);
    ASSERT_TRUE(data) << error;
    ASSERT_FALSE((*data->cubes)[6]) << "index 6 = k 0, j 0, i 1 is dug in the sample";
    (*data->cubes)[data->IndexOf(0, 0, 0)] = false;
    (*data->cubes)[data->IndexOf(0, 1, 0)] = false;
    (*data->targetState)[data->IndexOf(0, 0, 0)] = false;
    (*data->targetState)[data->IndexOf(0, 1, 0)] = false;
    data->looseDirtObjectPositions->push_back({1.5f * 1, 0.5f, 0.1f + 1.5f * 2});

    TempDir dir("terrain-tool-render");
    ASSERT_TRUE(TerrainFile::Write(dir / "level.xml", *data, error)) << error;
    const Result r =
        Capture([&](auto& o, auto& e) { return TerrainTool::Render(dir / "level.xml", dir / "top.png", o, e); });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("258 x 129 pixels, 43 per voxel"), std::string::npos) << r.out;
    EXPECT_EQ(FileCount(dir.Path()), 2) << "no temporary file is left";

    // 43 pixels per voxel (256 / (2 grids × 2 long + 2 for the gap), rounded up): two grids of
    // 2 × 43 with an 86-pixel gap, 3 × 43 high. Column (k, i) of the play grid is centred at
    // (i·43 + 21, (2 − k)·43 + 21); the target grid starts at x = 172.
    const engine::Texture2D image = ReadPng(dir / "top.png");
    ASSERT_EQ(image.width(), 258);
    ASSERT_EQ(image.height(), 129);
    auto play = [&](int k, int i) { return image.GetPixel(i * 43 + 21, (2 - k) * 43 + 21); };
    auto target = [&](int k, int i) { return image.GetPixel(172 + i * 43 + 21, (2 - k) * 43 + 21); };
    EXPECT_EQ(play(0, 0), TerrainTool::kHole) << "both voxels dug";
    EXPECT_EQ(play(2, 0), TerrainTool::kDirt) << "both voxels present";
    EXPECT_EQ(play(0, 1), Color32(107, 76, 47)) << "one of two present: halfway";
    EXPECT_EQ(play(2, 1), TerrainTool::kPile) << "the pile over column k=2, i=1";
    EXPECT_EQ(image.GetPixel(43 + 2, 2), TerrainTool::kDirt) << "the pile's mark stays near its position";
    EXPECT_EQ(target(0, 0), TerrainTool::kHole);
    EXPECT_EQ(target(1, 0), Color32(107, 76, 47)) << "the sample's target digs one of column k=1, i=0";
    EXPECT_EQ(target(2, 1), TerrainTool::kDirt) << "piles are marked on the play grid only";
    EXPECT_EQ(image.GetPixel(129, 64), TerrainTool::kBackground) << "the gap";
    EXPECT_EQ(image.GetPixel(0, 0).a, 255);
}

TEST(TerrainToolRender, SizesFollowTheGrid) {
    TempDir dir("terrain-tool-render-sizes");
    Result r = Capture([&](auto& o, auto& e) { return TerrainTool::Render(DigCubeBlock(), dir / "dig.png", o, e); });
    ASSERT_EQ(r.code, 0) << r.err;
    const engine::Texture2D image = ReadPng(dir / "dig.png");
    EXPECT_EQ(image.width(), 2 * 5 * 22 + 44);  // 5 long, 22 pixels per voxel
    EXPECT_EQ(image.height(), 10 * 22);         // 10 wide
    EXPECT_EQ(image.GetPixel(11, 11), TerrainTool::kDirt) << "an untouched block";

    const TerrainTool::TopViewLayout big = TerrainTool::LayoutFor(1024, 1024);
    EXPECT_EQ(big.pixelsPerVoxel, 1);
    EXPECT_EQ(big.width, 2 * 1024 + 4);
    EXPECT_EQ(big.height, 1024);
    EXPECT_EQ(TerrainTool::LayoutFor(1, 1).pixelsPerVoxel, 64) << "capped";

    TerrainData tooLong;
    tooLong.mapWidth = 1;
    tooLong.mapLength = 8192;
    tooLong.mapDepth = 1;
    tooLong.widthResolution = tooLong.lengthResolution = tooLong.depthResolution = 1;
    tooLong.widthScale = tooLong.lengthScale = tooLong.depthScale = 1;
    std::string error;
    EXPECT_FALSE(TerrainTool::TopView(tooLong, error));
    EXPECT_NE(error.find("more than 8192 on a side"), std::string::npos) << error;
}

TEST(TerrainToolRender, BadFilesDrawNothing) {
    TempDir dir("terrain-tool-render-bad");
    Save(dir / "old.png", "old picture");
    for (const auto& file : {Sample("Sample_empty_save.xml"), dir / "missing.xml"}) {
        SCOPED_TRACE(file.string());
        Result r = Capture([&](auto& o, auto& e) { return TerrainTool::Render(file, dir / "new.png", o, e); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem);
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
        r = Capture([&](auto& o, auto& e) { return TerrainTool::Render(file, dir / "old.png", o, e); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem);
        EXPECT_EQ(Bytes(dir / "old.png"), "old picture");
    }
    EXPECT_EQ(FileCount(dir.Path()), 1);

    // Readable, but refused by check: not drawn either.
    std::string sample = Bytes(Sample("Sample_3x2x2.xml"));
    const std::string origin = "<z>0.1</z>";
    Save(dir / "nan-origin.xml", sample.replace(sample.find(origin), origin.size(), "<z>NaN</z>"));
    Result r =
        Capture([&](auto& o, auto& e) { return TerrainTool::Render(dir / "nan-origin.xml", dir / "new.png", o, e); });
    EXPECT_EQ(r.code, TerrainTool::kExitProblem);
    EXPECT_NE(r.err.find("originPoint.z is NaN"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("does not pass 'check'; " + (dir / "new.png").string() + " not written"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
}

}  // namespace
