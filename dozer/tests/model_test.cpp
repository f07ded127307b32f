// The dozer's looks: every part of the template is drawn from a mesh that loads, and the
// track loops' texture runs so that the drive's scroll moves the cleats the right way.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dozer/tests/DozerTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace dozer_testing;

class DozerModelTest : public DozerTest {
protected:
    DozerModelTest() { RegisterAnimComponents(engine().componentRegistry()); }
};

TEST_F(DozerModelTest, EveryPartIsDrawnFromAMeshThatLoads) {
    GameObject* root = SpawnDozer();
    ASSERT_NE(root, nullptr);
    const auto renderers = root->GetComponentsInChildren<MeshRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (const MeshRenderer* renderer : renderers) {
        SCOPED_TRACE(renderer->gameObject()->name());
        const Mesh* mesh = renderer->mesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsValid());
        EXPECT_EQ(mesh->normals().size(), mesh->vertices().size());
        EXPECT_GE(int(renderer->materials.size()), mesh->subMeshCount());
        for (const auto& material : renderer->materials) EXPECT_TRUE(material) << material.path();
    }
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

// A tread scrolled towards higher offsets (driving forward) shows lower V where higher V was,
// so along the ground V must grow towards the front and over the top towards the back.
TEST_F(DozerModelTest, TrackTextureRunsForwardAlongTheGroundAndBackOverTheTop) {
    ASSERT_NE(SpawnDozer(), nullptr);
    const Mesh* track = controls->leftTread->GetComponent<MeshRenderer>()->mesh();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->uv().size(), track->vertices().size());
    float lowest = 1e9f, highest = -1e9f, maxV = 0.0f;
    for (const Vector3& v : track->vertices()) lowest = std::min(lowest, v.y), highest = std::max(highest, v.y);
    for (const Vector2& uv : track->uv()) maxV = std::max(maxV, uv.y);
    struct Sample {
        float z, v;
    };
    std::vector<Sample> ground, top;
    for (size_t i = 0; i < track->vertices().size(); ++i) {
        const Vector3& p = track->vertices()[i];
        const Vector3& n = track->normals()[i];
        if (n.y < -0.99f && p.y < lowest + 0.01f) ground.push_back({p.z, track->uv()[i].y});
        if (n.y > 0.95f && p.y > highest - 0.25f) top.push_back({p.z, track->uv()[i].y});
    }
    ASSERT_GT(ground.size(), 10u);
    ASSERT_GT(top.size(), 10u);
    const auto byZ = [](const Sample& a, const Sample& b) { return a.z < b.z || (a.z == b.z && a.v < b.v); };
    std::sort(ground.begin(), ground.end(), byZ);
    std::sort(top.begin(), top.end(), byZ);
    EXPECT_GT(ground.back().v, ground.front().v) << "along the ground V grows to the front";
    EXPECT_LT(top.back().v, top.front().v) << "over the top V grows to the back";
    EXPECT_FLOAT_EQ(maxV, std::round(maxV)) << "a whole number of tiles round the loop: no seam";

    // At full input the cleats move along the ground as fast as the dozer's top speed, so
    // they stand still on the ground under it.
    const float tilesPerMetre = (ground.back().v - ground.front().v) / (ground.back().z - ground.front().z);
    const float cleatSpeed = DozerUserControl::kTreadRateScale * controls->driveSpeed / tilesPerMetre;
    const float topSpeed = dozer->m_Topspeed / DozerController::kMetresPerSecondToMph;
    EXPECT_NEAR(cleatSpeed, topSpeed, 0.1f * topSpeed);
}

}  // namespace
