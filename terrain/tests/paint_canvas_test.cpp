// The paint canvas (brushes painted at world positions on a mesh, read back as a texture) and
// the painted-terrain task graded from it.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/DiggableTerrain.h"
#include "terrain/PaintCanvas.h"
#include "terrain/TerrainRegistration.h"

using namespace engine;

namespace {

// Checks painting on a mesh and the grade taken from the result. A terrain object is built
// inactive, given its canvas size and any task, and then activated, which creates the white layer
// that brushes draw on and the mesh shows. Paint maps a world position to texture coordinates and
// PaintAt takes those coordinates directly, while GetPaintedTexture hands back a separate copy.
// DiggableTerrain compares the layer with a target picture pixel by pixel and scales the matching
// share against the share at the start.
const Color32 kWhite{255, 255, 255, 255};
const Color32 kBlack{0, 0, 0, 255};

class PaintCanvasTest : public ::testing::Test {
protected:
    engine::testing::TempDir assets{"paint-assets"};
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;

    void SetUp() override {
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        RegisterRenderComponents(headless->engine().componentRegistry());
        RegisterTerrainComponents(headless->engine().componentRegistry());
    }
    // A 10 × 10 plane (texture coordinates 0..1 across it) at `position`, with a white canvas.
    GameObject* MakeTerrain(const Vector3& position, int size) {
        GameObject* object = GameObject::Create("PaintedTerrain");
        // Returned inactive, so a caller can still add a task or change sizes. The caller has to
        // activate it before using the layer.
        object->SetActive(false);
        object->transform()->SetPosition(position);
        object->AddComponent<MeshFilter>()->SetMesh(MakePlaneMesh(10));
        object->AddComponent<MeshRenderer>();
        auto* canvas = object->AddComponent<PaintCanvas>();
        canvas->textureWidth = canvas->textureHeight = size;
        // The brush's full width in pixels: without a stamp it paints a disc of radius 2.
        canvas->brushPixels = 4;
        return object;
    }
    // With no stamp the brush is a plain disc, for which the angle makes no difference.
    static PaintBrush Brush(Color color, std::shared_ptr<Texture> stamp = nullptr, float angle = 0) {
        PaintBrush brush;
        brush.color = color;
        brush.texture.Set(std::move(stamp));
        brush.rotateAngle = angle;
        return brush;
    }
};

TEST_F(PaintCanvasTest, PaintsABrushWhereTheWorldPositionMeetsTheMeshAndReadsItBack) {
    GameObject* terrain = MakeTerrain({100, 0, 0}, 20);
    terrain->SetActive(true);
    auto* canvas = terrain->GetComponent<PaintCanvas>();
    // Activation alone creates the layer; no engine step has run here.
    ASSERT_TRUE(canvas->layer());
    EXPECT_EQ(terrain->GetComponent<MeshRenderer>()->materials[0]->mainTexture(), canvas->layer().get())
        << "the layer is what the mesh draws";

    // Above the plane at local (2.5, 2.5): texture (0.75, 0.75), picture pixel (15, 5) from the top.
    canvas->Paint(Brush(Color(0, 0, 0, 1)), {102.5f, 0.3f, 2.5f});
    const std::shared_ptr<Texture> painted = canvas->GetPaintedTexture();
    ASSERT_EQ(painted->width(), 20);
    ASSERT_EQ(painted->height(), 20);
    // The disc is centred on the pixel corner (15, 5). Pixel 13 has its centre at (13.5, 5.5),
    // about 1.58 away and inside radius 2; pixel 17 has its centre 2.5 away across, so it stays
    // white.
    const struct {
        int x, y;
        bool black;
    } pixels[] = {{15, 5, true},  {14, 4, true},  {16, 5, true},  {13, 5, true},  // a disc of radius 2
                  {17, 5, false}, {5, 15, false}, {15, 15, false}};               // outside; transposed; rows unflipped
    for (const auto& p : pixels) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(painted->image().GetPixel(p.x, p.y), p.black ? kBlack : kWhite);
    }

    // The read-back is a copy: later paint does not reach it.
    canvas->Paint(Brush(Color(0, 0, 0, 1)), {95.5f, 0, 4.5f});
    EXPECT_EQ(painted->image().GetPixel(1, 1), kWhite);
    EXPECT_EQ(canvas->GetPaintedTexture()->image().GetPixel(1, 1), kBlack);
}

TEST_F(PaintCanvasTest, AStampedBrushFollowsItsAlphaAndTurnsWithItsAngle) {
    GameObject* terrain = MakeTerrain({0, 0, 0}, 20);
    terrain->SetActive(true);
    auto* canvas = terrain->GetComponent<PaintCanvas>();
    // Left half opaque, right half clear.
    Texture2D halves(2, 1, Color32{0, 0, 0, 0});
    halves.SetPixel(0, 0, Color32{255, 255, 255, 255});
    const auto stamp = Texture::Create(halves);
    // The 4-pixel brush at the centre covers columns 8 to 11. The opaque left half falls on 8 and
    // 9, and half a turn moves it to 10 and 11.
    const struct {
        float angle;
        int paintedX, clearX;
    } cases[] = {{0, 8, 11}, {180, 11, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // A fresh white picture for each angle, or the paint of the previous one would still show
        // in the column that must be clear.
        canvas->layer()->SetImage(Texture2D(20, 20, kWhite));
        canvas->PaintAt(Brush(Color(1, 0, 0, 1), stamp, c.angle), {0.5f, 0.5f});
        // The painted pixel is the brush's red, not the stamp's white.
        EXPECT_EQ(canvas->layer()->image().GetPixel(c.paintedX, 10), (Color32{255, 0, 0, 255}));
        EXPECT_EQ(canvas->layer()->image().GetPixel(c.clearX, 10), kWhite);
    }
    // Half-transparent paint blends.
    canvas->layer()->SetImage(Texture2D(20, 20, kWhite));
    canvas->PaintAt(Brush(Color(0, 0, 0, 0.5f)), {0.5f, 0.5f});
    // Half of 255 is 127.5, so the tolerance of 1 accepts either rounding.
    EXPECT_NEAR(canvas->layer()->image().GetPixel(10, 10).r, 128, 1);
}

TEST_F(PaintCanvasTest, PaintedTerrainGradesMatchingPixelsAgainstItsStart) {
    // Target: the left half black. The canvas starts white, so half the pixels match.
    Texture2D target(10, 10, kWhite);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) target.SetPixel(x, y, kBlack);
    // Each column is 10 pixels: four black columns add 40 to the 50 white ones that match already.
    // Grey 26 is about 0.102 per channel, so three channels differ from black by about 0.306, over
    // a threshold of 0.1 but under 0.5.
    const struct {
        int paintedColumns;
        Color32 paint;
        float threshold;
        Grade expected;
        const char* why;
    } cases[] = {
        {4, kBlack, 0.1f, Grade::Good, "90 of 100 from 0.5 scales to 0.79999995f, under 0.8f"},
        {5, kBlack, 0.1f, Grade::Perfect, "all matching"},
        {5, Color32{26, 26, 26, 255}, 0.1f, Grade::Failed, "dark grey differs by 0.31 in colour sum"},
        {5, Color32{26, 26, 26, 255}, 0.5f, Grade::Perfect, "within a looser threshold"},
        {0, kBlack, 0.1f, Grade::Failed, "nothing painted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject* terrain = MakeTerrain({0, 0, 0}, 10);
        auto* task = terrain->AddComponent<DiggableTerrain>();
        task->targetTexture.Set(Texture::Create(target));
        task->pixelCorrectnessThreshold = c.threshold;
        terrain->SetActive(true);
        headless->Step();
        // The task finds the canvas on its own object; the test never assigns it.
        EXPECT_EQ(task->canvas.Get(), terrain->GetComponent<PaintCanvas>());
        EXPECT_FLOAT_EQ(task->startingState, 0.5f);
        // Writes pixels straight into the layer, because a round brush could not give exact pixel
        // counts.
        Texture2D& picture = task->canvas->layer()->EditImage();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < c.paintedColumns; ++x) picture.SetPixel(x, y, c.paint);
        log.Clear();
        task->CalculateGrade();
        EXPECT_EQ(task->grade, c.expected);
        EXPECT_TRUE(log.Contains("Start state%: 0.5  Current state%: "));
        engine::Destroy(terrain);
        headless->Step();
    }
}

}  // namespace
