// The scaled grade rule in single precision and the dig field built from a map texture.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/ScaledGrade.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/VoxelsFromTexture.h"

using namespace engine;

namespace {

// Checks how a dig's improvement over its starting state becomes a grade. The rule is (current -
// start) / (1 - start), held in float against inclusive thresholds of 0.6, 0.7, 0.8 and 0.9; the
// first two tests call it directly and read its log. The fixture then runs a headless engine in
// which VoxelsFromTexture builds a field of voxels from a map on the first step, and
// CalculateGrade scores the share of voxels in their wanted state. Task settings must therefore be
// in place before that step, and voxels can be dug only after it.
TEST(ScaledGradeTest, GradesTheImprovementInSinglePrecision) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The nextafter rows use the largest float below a threshold, so they pin that threshold to a
    // single float step. Changing the arithmetic or the constants to double would move the rows
    // that land exactly on 0.6f or 0.9f.
    const struct {
        float start, current;
        Grade expected;
        const char* why;
    } cases[] = {
        {0.5f, 8.0f / 10.0f, Grade::OK, "8 of 10 from a half-right start is 0.6f exactly"},
        {0.5f, 19.0f / 20.0f, Grade::Perfect, "19 of 20 lands on 0.9f (below 0.9 in double)"},
        {0.0f, 0.6f, Grade::OK, "inclusive threshold"},
        {0.0f, 0.7f, Grade::Good, "inclusive threshold"},
        {0.0f, 0.8f, Grade::Great, "inclusive threshold"},
        {0.0f, 0.9f, Grade::Perfect, "inclusive threshold; an all-black map dug to 90 %"},
        {0.0f, std::nextafter(0.6f, 0.0f), Grade::Failed, "just under the first threshold"},
        {0.0f, std::nextafter(0.9f, 0.0f), Grade::Great, "just under Perfect"},
        {0.5f, 0.4f, Grade::Failed, "more damage than progress"},
        {1.0f, 1.0f, Grade::Failed, "no black pixel: 0/0 is NaN"},
        {1.0f, 0.5f, Grade::Failed, "no black pixel, damaged: -infinity"},
        {0.0f, nan, Grade::Failed, "NaN meets no threshold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ScaledGrade::Apply(c.start, c.current), c.expected);
    }
    EXPECT_TRUE(std::isnan(ScaledGrade::Improvement(1.0f, 1.0f)));
    // An ordered comparison with NaN is false, so the grade has to fall through to Failed instead
    // of being picked by a negated test.
    EXPECT_EQ(ScaledGrade::FromScaled(nan), Grade::Failed);
}

// Each Apply adds one Debug line, in call order. The last one is (0.125 - 0.25) / (1 - 0.25) =
// -0.125 / 0.75, which prints as -0.16666667, and a start of 1 divides by zero, which must print
// as NaN or -Infinity.
TEST(ScaledGradeTest, LogsStartCurrentAndScaledAsPlainFractions) {
    engine::testing::LogCapture log;
    ScaledGrade::Apply(0.5f, 0.8f);
    ScaledGrade::Apply(1.0f, 1.0f);
    ScaledGrade::Apply(1.0f, 0.25f);
    ScaledGrade::Apply(0.25f, 0.125f);
    const auto lines = log.Lines(LogLevel::Debug);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Start state%: 0.5  Current state%: 0.8  Scaled %: 0.6");
    EXPECT_EQ(lines[1], "Start state%: 1  Current state%: 1  Scaled %: NaN");
    EXPECT_EQ(lines[2], "Start state%: 1  Current state%: 0.25  Scaled %: -Infinity");
    EXPECT_EQ(lines[3], "Start state%: 0.25  Current state%: 0.125  Scaled %: -0.16666667");
}

// Members are destroyed in reverse order, so the engine goes before the asset folder it was given.
// The log capture exists before SetUp runs and so is in place while the engine starts.
class VoxelsFromTextureTest : public ::testing::Test {
protected:
    engine::testing::TempDir assets{"grade-assets"};
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;

    void SetUp() override {
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        // The voxel templates name their components by string in JSON, so the types are registered
        // before a test instantiates one.
        ComponentRegistry& registry = headless->engine().componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterRenderComponents(registry);
        RegisterTerrainComponents(registry);
        headless->engine().AddSubsystem<PhysicsWorld>();
    }

    // The name is pasted into the JSON unescaped, so it must hold no quotes or backslashes. It
    // also shows later which of the two templates a voxel came from.
    static std::shared_ptr<Prefab> VoxelTemplate(const char* name) {
        return Prefab::FromJson(nlohmann::json::parse(std::string(R"({"name": ")") + name +
                                                      R"(", "tag": "Terrain", "components": [
            {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}, {"type": "BoxCollider"},
            {"type": "SimpleTerrainVoxel"}]})"));
    }

    // A task under `parent` whose map is `image`; Start runs on the next step.
    VoxelsFromTexture* MakeTask(Texture2D image, Transform* parent = nullptr) {
        GameObject* object = GameObject::Create("DigTask");
        // Kept inactive until both templates and the map are set, so the task does not come alive
        // half configured.
        object->SetActive(false);
        if (parent) object->transform()->SetParent(parent, false);
        auto* task = object->AddComponent<VoxelsFromTexture>();
        task->voxelPrefab_Base.Set(VoxelTemplate("Keep"));
        task->voxelPrefab_Target.Set(VoxelTemplate("Dig"));
        task->terrainMap.Set(Texture::Create(std::move(image)));
        object->SetActive(true);
        return task;
    }

    // Sets just the flag that grading reads, so no digging contact has to be simulated.
    static void DigVoxel(SimpleTerrainVoxel& voxel) { voxel.isDug = true; }
};

TEST_F(VoxelsFromTextureTest, BuildsOneVoxelPerPixelWithBlackPixelsToDig) {
    // Picture rows run from the top; the field's rows from the bottom. Only opaque black is dug.
    Texture2D map(3, 2, Color32{255, 255, 255, 255});
    map.SetPixel(0, 1, Color32{0, 0, 0, 255});  // row 0, column 0 -> index 0
    map.SetPixel(1, 1, Color32{3, 0, 0, 255});  // near black (red 0.01): kept
    map.SetPixel(2, 1, Color32{0, 0, 0, 254});  // not opaque: kept
    map.SetPixel(2, 0, Color32{0, 0, 0, 255});  // row 1, column 2 -> index 5

    GameObject* level = GameObject::Create("Level");
    VoxelsFromTexture* task = MakeTask(map, level->transform());
    // Moved, turned and scaled after MakeTask but before the step, because the field is laid out
    // during that step.
    task->transform()->SetPosition({10, 0, 5});
    task->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));
    task->terrainScale = {2, 1, 2};
    headless->Step();

    EXPECT_EQ(task->targetVoxelsState, (std::vector<bool>{true, false, false, false, false, true}));
    ASSERT_EQ(task->currentVoxelState.size(), 6u);
    GameObject* container = task->startPoint.Get();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->transform()->parent(), level->transform());
    EXPECT_FALSE(container->GetComponent<Collider>()->enabled()) << "the container is not part of the field";
    EXPECT_FALSE(container->GetComponent<MeshRenderer>()->enabled()) << "it would hide voxel 0's hole";
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        SimpleTerrainVoxel* voxel = task->currentVoxelState[size_t(p)].Get();
        ASSERT_TRUE(voxel);
        const bool dig = task->targetVoxelsState[size_t(p)];
        EXPECT_EQ(voxel->myIndex, p);
        EXPECT_EQ(voxel->hideUIOnHit, dig);
        // rfind with position 0 matches only at the start, so this is a prefix test that allows a
        // suffix on the instance's name.
        EXPECT_EQ(voxel->gameObject()->name().rfind(dig ? "Dig" : "Keep", 0), 0u);
        EXPECT_EQ(voxel->transform()->parent(), container->transform());
        // Index p runs along a row first: p = 5 in the 3-wide map gives column j = 2, row i = 1,
        // the black pixel set at (2, 0).
        const int j = p % 3, i = p / 3;
        // Local positions stay in whole grid units and the scale of 2 acts through the container.
        // Voxel 5 sits at local (2, 0, 1), which is (4, 0, 2) from the task before the turn.
        EXPECT_EQ(voxel->transform()->localPosition(), Vector3(float(j), 0, float(i)));
        EXPECT_EQ(voxel->transform()->localScale(), Vector3(1, 1, 1));
        // Laid out, then turned as a whole about the task's position.
        const Vector3 expected =
            Vector3(10, 0, 5) + Quaternion::Euler({0, 90, 0}) * Vector3(2.0f * float(j), 0, 2.0f * float(i));
        EXPECT_LT((voxel->transform()->position() - expected).Magnitude(), 1e-4f);
    }
    // Nothing is dug yet, so the four kept voxels of six are right and the two black ones are
    // wrong.
    EXPECT_FLOAT_EQ(task->startingState, 4.0f / 6.0f);

    // Rebuilding replaces the field.
    const Ref<GameObject> oldContainer = container;
    // A Ref reads as null once its object is gone, which lets the test ask about the old field
    // after the rebuild.
    const Ref<SimpleTerrainVoxel> oldVoxel = task->currentVoxelState[0];
    task->CreateTerrain();
    headless->Step();
    EXPECT_FALSE(oldContainer.Get());
    EXPECT_FALSE(oldVoxel.Get());
    ASSERT_TRUE(task->startPoint.Get());
    // Six and not twelve: the rebuild must empty the list before filling it.
    EXPECT_EQ(task->currentVoxelState.size(), 6u);
}

TEST_F(VoxelsFromTextureTest, GradesTheDugFieldAgainstItsStart) {
    // The black pixels fill the first columns of a one-row map, so a voxel's index is its column.
    // In the second row 9 black and 1 kept voxel are dug, leaving 9 + 9 = 18 of 20 right.
    const struct {
        int pixels, black, digBlack, digKept;
        Grade expected;
        const char* why;
    } cases[] = {
        {20, 10, 9, 0, Grade::Perfect, "19 of 20 from a start of 0.5"},
        {20, 10, 9, 1, Grade::Good, "a kept voxel dug: 18 of 20 scales to 0.79999995f, under 0.8f"},
        {10, 5, 3, 0, Grade::OK, "8 of 10 from a start of 0.5"},
        {10, 10, 9, 0, Grade::Perfect, "all black: scaled = current"},
        {10, 10, 5, 0, Grade::Failed, "all black, half dug"},
        {10, 0, 0, 0, Grade::Failed, "no black pixel: NaN whatever happens"},
        {20, 10, 0, 3, Grade::Failed, "only damage: negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Texture2D map(c.pixels, 1, Color32{255, 255, 255, 255});
        for (int x = 0; x < c.black; ++x) map.SetPixel(x, 0, Color32{0, 0, 0, 255});
        VoxelsFromTexture* task = MakeTask(map);
        headless->Step();
        ASSERT_EQ(task->currentVoxelState.size(), size_t(c.pixels));
        for (int x = 0; x < c.digBlack; ++x) DigVoxel(*task->currentVoxelState[size_t(x)]);
        // Kept voxels start right after the black ones, at index c.black.
        for (int x = 0; x < c.digKept; ++x) DigVoxel(*task->currentVoxelState[size_t(c.black) + size_t(x)]);
        // Clears what building the field logged, so the count below covers CalculateGrade alone.
        log.Clear();
        task->CalculateGrade();
        EXPECT_EQ(task->grade, c.expected);
        EXPECT_EQ(log.Count("Start state%: "), 1u);
        EXPECT_FALSE(task->completed);
        // The container hangs beside the task, not under it, so each is destroyed by itself. The
        // step after lets both go before the next case builds its field.
        engine::Destroy(task->startPoint.Get());
        engine::Destroy(task->gameObject());
        headless->Step();
    }
}

TEST_F(VoxelsFromTextureTest, MissingTemplateOrMapIsLoggedAndGradesFailed) {
    VoxelsFromTexture* task = MakeTask(Texture2D(2, 2));
    // Takes the map away before the first step, so building finds none and leaves the field empty.
    // Grading that empty field must still end in Failed.
    task->terrainMap.Set(nullptr);
    headless->Step();
    EXPECT_TRUE(log.Contains("no terrainMap set"));
    EXPECT_TRUE(task->currentVoxelState.empty());
    task->CalculateGrade();
    EXPECT_EQ(task->grade, Grade::Failed);
}

}  // namespace
