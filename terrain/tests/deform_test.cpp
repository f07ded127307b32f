// Craters in a heightmap terrain (heights, layer weights, one deferred rebuild, clipping at
// the map's edge) and dents in a mesh from nearby deformers.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/Deformable.h"
#include "terrain/Deformer.h"
#include "terrain/TerrainDeformer.h"

namespace {

using namespace engine;

constexpr int kRes = 64;         // with a 64 m terrain: one sample per metre in the crater mapping
constexpr float kGround = 0.5f;  // 5 m of the terrain's 10 m height
constexpr int kPaint = 2;

class CraterTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine().AddSubsystem<PhysicsWorld>();
        GameObject* o = GameObject::Create("Heightmap");
        o->SetTag("Terrain");
        terrain = o->AddComponent<Terrain>();
        terrain->SetResolution(kRes);
        terrain->SetSize({64, 10, 64});
        terrain->layers.resize(3);
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x) terrain->SetHeight(x, z, kGround);
        collider = o->AddComponent<TerrainCollider>();
        deformer = o->AddComponent<TerrainDeformer>();
        deformer->terrainDeformationTextureNum = kPaint;
        Step();
        terrain->mesh();
        builds = terrain->buildCount();
    }
    float HeightMetres(int x, int z) const { return terrain->GetHeight(x, z) * terrain->size().y; }

    Terrain* terrain = nullptr;
    TerrainCollider* collider = nullptr;
    TerrainDeformer* deformer = nullptr;
    int builds = 0;
};

TEST_F(CraterTest, LowersTheSquareAndPaintsTheDiscWithOneDeferredRebuild) {
    EXPECT_EQ(deformer->hmWidth, kRes);
    EXPECT_EQ(deformer->numOfAlphaLayers, 3);
    // 0.3 m above the 5 m ground, 0.5 m deep, 4 m wide: square x 18..21, z 28..31, down to 4.8 m.
    deformer->DestroyTerrain({20.5f, 5.3f, 30.5f}, 4.0f, 0.5f, 1.0f);
    for (int z = 26; z < 34; ++z)
        for (int x = 16; x < 24; ++x) {
            const bool inSquare = x >= 18 && x <= 21 && z >= 28 && z <= 31;
            EXPECT_NEAR(HeightMetres(x, z), inSquare ? 4.8f : 5.0f, 1e-4f) << x << "," << z;
            // The disc: offsets from the block's centre (20, 30) under 2 m.
            const bool painted = (x - 20) * (x - 20) + (z - 30) * (z - 30) < 4;
            for (int layer = 0; layer < 3; ++layer)
                EXPECT_EQ(terrain->GetWeight(x, z, layer), painted ? float(layer == kPaint) : float(layer == 0))
                    << x << "," << z << " layer " << layer;
        }
    EXPECT_EQ(terrain->GetWeight(18, 28, 0), 1.0f) << "the block's corners keep their weights";

    // The rebuild waits for the next draw and happens once.
    EXPECT_TRUE(terrain->rebuildPending());
    EXPECT_EQ(terrain->buildCount(), builds);
    terrain->mesh();
    terrain->mesh();
    EXPECT_EQ(terrain->buildCount(), builds + 1);

    // The physics heightfield follows before the next step.
    Step();
    ASSERT_EQ(collider->columns(), kRes);
    EXPECT_NEAR(collider->SampleHeight(20, 30), 4.8f, 1e-3f);
    EXPECT_NEAR(collider->SampleHeight(40, 40), 5.0f, 1e-3f);

    // The same dig again changes nothing and asks for no rebuild.
    deformer->DestroyTerrain({20.5f, 5.3f, 30.5f}, 4.0f, 0.5f, 1.0f);
    EXPECT_NEAR(HeightMetres(20, 30), 4.8f, 1e-4f);
    EXPECT_FALSE(terrain->rebuildPending());
}

TEST_F(CraterTest, NeverRaisesGroundNorDigsBelowTheBase) {
    terrain->SetHeight(30, 30, 0.3f);  // a pit below the crater's floor stays as it is
    deformer->DeformTerrain({30.5f, 5.0f, 30.5f}, 4.0f, 1.0f);
    EXPECT_NEAR(HeightMetres(30, 30), 3.0f, 1e-4f);
    EXPECT_NEAR(HeightMetres(29, 29), 4.0f, 1e-4f);

    deformer->DeformTerrain({10.5f, 0.2f, 10.5f}, 2.0f, 0.5f);  // would reach 0.3 m below the base
    EXPECT_EQ(terrain->GetHeight(10, 10), 0.0f);
    EXPECT_EQ(terrain->GetHeight(9, 9), 0.0f);
}

TEST_F(CraterTest, CratersPastTheMapsEdgeAreClipped) {
    struct Case {
        Vector3 pos;
        int x, z;  // a sample that the clipped crater covers
    };
    const Case cases[] = {
        {{0.5f, 5.0f, 0.5f}, 0, 0},      // square starts at -2
        {{63.9f, 5.0f, 63.9f}, 63, 63},  // square ends past 63
        {{-1.0f, 5.0f, 30.0f}, 0, 30},   // centre off the map, the square's edge on it
        {{70.0f, 5.0f, 70.0f}, -1, -1},  // entirely off the map
    };
    for (const Case& c : cases) {
        deformer->DestroyTerrain(c.pos, 6.0f, 1.0f, 1.0f);
        if (c.x >= 0) {
            EXPECT_NEAR(HeightMetres(c.x, c.z), 4.0f, 1e-4f) << c.pos.x << "," << c.pos.z;
            EXPECT_EQ(terrain->GetWeight(c.x, c.z, kPaint), 1.0f) << c.pos.x << "," << c.pos.z;
        }
    }
    EXPECT_NEAR(HeightMetres(40, 40), 5.0f, 1e-4f);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());
}

TEST_F(CraterTest, AMissingPaintLayerIsLoggedAndTheHeightsStillChange) {
    deformer->terrainDeformationTextureNum = 3;  // the terrain has three layers
    deformer->DestroyTerrain({20.5f, 5.0f, 30.5f}, 4.0f, 1.0f, 1.0f);
    EXPECT_NEAR(HeightMetres(20, 30), 4.0f, 1e-4f);
    EXPECT_EQ(terrain->GetWeight(20, 30, 0), 1.0f);
    EXPECT_EQ(log.Count("texture layer 3"), 1u);
}

// A 10 × 10 m plane of 11 × 11 vertices, 1 m apart, facing up, and one deformer.
class DentTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        GameObject* d = GameObject::Create("Deformer");
        deformer = d->AddComponent<Deformer>();
        GameObject* o = GameObject::Create("Sheet");
        filter = o->AddComponent<MeshFilter>();
        filter->SetMesh(MakePlaneMesh(10));
        deformable = o->AddComponent<Deformable>();
        deformable->_deformers.push_back(deformer);
    }
    void Place(const Vector3& p) { deformer->transform()->SetPosition(p); }
    // The vertex at grid point (x, z), coordinates in metres from the centre.
    size_t VertexAt(float x, float z) const {
        const auto& v = filter->mesh()->vertices();
        for (size_t k = 0; k < v.size(); ++k)
            if (std::abs(v[k].x - x) < 1e-3f && std::abs(v[k].z - z) < 1e-3f) return k;
        ADD_FAILURE() << "no vertex at " << x << "," << z;
        return 0;
    }
    float Alpha(size_t k) const { return filter->mesh()->colors()[k].a; }
    float Y(size_t k) const { return filter->mesh()->vertices()[k].y; }

    Deformer* deformer = nullptr;
    MeshFilter* filter = nullptr;
    Deformable* deformable = nullptr;
};

TEST_F(DentTest, StartGivesTheMeshBlackOpaqueColoursCopyingOnlyWhenItHasNone) {
    auto plain = filter->mesh();
    Place({100, 0, 100});
    Step();
    EXPECT_NE(filter->mesh(), plain) << "a mesh without colours is copied";
    EXPECT_TRUE(log.Contains("Missing vertex colors"));
    ASSERT_EQ(filter->mesh()->colors().size(), plain->vertices().size());
    EXPECT_EQ(filter->mesh()->colors()[5], Color(0, 0, 0, 1));

    // A coloured mesh keeps its identity; a mesh without normals falls back to the dynamic normal.
    auto coloured = MakeCubeMesh();
    coloured->SetColors(std::vector<Color>(coloured->vertices().size(), Color(1, 0, 0, 0.5f)));
    coloured->SetNormals({});
    GameObject* o = GameObject::Create("Coloured");
    o->AddComponent<MeshFilter>()->SetMesh(coloured);
    auto* d = o->AddComponent<Deformable>();
    log.Clear();
    Step();
    EXPECT_EQ(o->GetComponent<MeshFilter>()->mesh(), coloured);
    EXPECT_EQ(coloured->colors()[0], Color(0, 0, 0, 1));
    EXPECT_FALSE(log.Contains("Missing vertex colors"));
    EXPECT_TRUE(d->_useDynamicNormal);
    EXPECT_TRUE(log.Contains("Missing vertex normals, dynamic normal will be used."));
}

TEST_F(DentTest, VerticesWithinReachSinkAlongTheirNormalsAndColourTheirAlpha) {
    Place({0, 0.5f, 0});
    Step(1, 0.1);  // Start and the first pass
    const size_t centre = VertexAt(0, 0), near = VertexAt(2, 0), far = VertexAt(5, 5);
    // d 0.5: the alpha falls by (1 - 0.5) × 0.1 s × 2 = 0.1 and the vertex sinks by 1 - alpha.
    EXPECT_NEAR(Alpha(centre), 0.9f, 1e-4f);
    EXPECT_NEAR(Y(centre), -0.1f, 1e-4f);
    EXPECT_EQ(filter->mesh()->colors()[centre].r, 0.0f);
    // Within reach but beyond the view distance: nothing to recover, stays flat.
    EXPECT_EQ(Alpha(near), 1.0f);
    EXPECT_EQ(Y(near), 0.0f);
    EXPECT_EQ(Y(far), 0.0f);

    // Distances are taken from the dented vertex, so it settles at the view distance.
    Step(100, 0.1);
    EXPECT_NEAR(Y(centre), -0.5f, 1e-3f);
    EXPECT_NEAR(Alpha(centre), 0.5f, 1e-3f);
    EXPECT_NEAR(filter->mesh()->vertices()[centre].x, 0.0f, 1e-5f);
}

TEST_F(DentTest, DentsRecoverOnlyWithRestoreAndHoldAtTheViewDistance) {
    struct Case {
        bool restore;
        float recedeTo;  // height of the deformer above the centre vertex afterwards
        float alphaAfter;
    };
    // With no magnifier the vertices stay put and the alpha alone shows the dent's progress:
    // 5 passes at 0.5 m bring it to 0.5, then 2 passes of 0.1 s at the new distance.
    const Case cases[] = {
        {true, 2.0f, 0.5f + 2 * (2.0f - 1.0f) * 0.2f},  // recovers by (d - 1) × dt × 2
        {false, 2.0f, 0.5f},                            // never recovers
        {true, 1.0f, 0.5f},                             // at the view distance: unchanged
        {true, 10.0f, 0.5f},                            // out of reach: untouched
    };
    float x = 100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "restore " << c.restore << " at " << c.recedeTo);
        // A sheet and deformer of their own, far from the others.
        GameObject* d = GameObject::Create("Deformer");
        auto* mover = d->AddComponent<Deformer>();
        GameObject* o = GameObject::Create("Sheet");
        o->transform()->SetPosition({x, 0, 0});
        auto* sheet = o->AddComponent<MeshFilter>();
        sheet->SetMesh(MakePlaneMesh(10));
        auto* dents = o->AddComponent<Deformable>();
        dents->_deformers.push_back(mover);
        dents->_restore = c.restore;
        dents->_deformMagnifier = 0.0f;
        d->transform()->SetPosition({x, 0.5f, 0});
        Step(5, 0.1);
        const size_t centre = VertexAt(0, 0);
        ASSERT_NEAR(sheet->mesh()->colors()[centre].a, 0.5f, 1e-4f);
        d->transform()->SetPosition({x, c.recedeTo, 0});
        Step(2, 0.1);
        EXPECT_NEAR(sheet->mesh()->colors()[centre].a, c.alphaAfter, 1e-4f);
        x += 100.0f;
    }
}

TEST_F(DentTest, AStillDeformerActsOnlyWhenItIgnoresWhetherItMoved) {
    deformer->_ignoreTransformed = false;
    deformable->_deformMagnifier = 0.0f;  // vertices stay put: exact alpha steps
    Place({0, 0.5f, 0});
    Step(10, 0.1);
    const size_t centre = VertexAt(0, 0);
    EXPECT_EQ(Alpha(centre), 1.0f) << "standing still, it does nothing";
    Place({0, 0.5f, 0.001f});
    Step(2, 0.1);  // the move counts for exactly one frame, whichever updates first
    EXPECT_NEAR(Alpha(centre), 0.9f, 1e-3f);
    Step(5, 0.1);
    EXPECT_NEAR(Alpha(centre), 0.9f, 1e-3f);
    deformer->_ignoreTransformed = true;
    Step(1, 0.1);
    EXPECT_NEAR(Alpha(centre), 0.8f, 1e-3f);
}

}  // namespace
