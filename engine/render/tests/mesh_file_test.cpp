// Mesh files: what reads, what is refused and why, and a MeshFilter naming one; which meshes
// are hard-edged.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// Two triangles on two submeshes, with every optional list.
constexpr const char* kQuad = R"({"version": 1,
  "positions": [0,0,0, 0,1,0, 1,1,0, 1,0,0],
  "normals": [0,0,-2, 0,0,-1, 0,0,-1, 0,0,-1],
  "uv": [0,0, 0,1, 1,1, 1,0],
  "colors": [1,0,0,1, 1,0,0,1, 0,1,0,1, 0,1,0,1],
  "submeshes": [[0,1,2], [0,2,3]]})";

// The quad's lists are flat runs of numbers, so each check below picks an entry that comes out
// right only if the numbers are grouped properly: three to a position or normal, two to a uv, four
// to a colour.
TEST(MeshFileTest, ReadsPositionsNormalsUvColoursAndSubmeshes) {
    std::string error;
    const auto mesh = ParseMeshFile(kQuad, error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->vertices().size(), 4u);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    // Submeshes share one index list laid end to end: the first takes entries 0 to 2, so the
    // second starts at 3 and its last index, entry 5, is vertex 3.
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 3u);
    EXPECT_EQ(mesh->triangles()[5], 3u);
    EXPECT_FLOAT_EQ(mesh->normals()[0].z, -1.0f);  // normalised
    EXPECT_FLOAT_EQ(mesh->uv()[2].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->colors()[3].g, 1.0f);
    EXPECT_FLOAT_EQ(mesh->bounds().Max().y, 1.0f);
    EXPECT_TRUE(mesh->IsValid());
}

// The renderer lights meshes whose triangles each carry one normal once per face.
TEST(MeshFileTest, FlatFacesAreTrianglesWithOneNormalEach) {
    EXPECT_TRUE(Mesh::GetPrimitive("Cube")->HasFlatFaces());
    EXPECT_FALSE(Mesh::GetPrimitive("Sphere")->HasFlatFaces());
    EXPECT_FALSE(Mesh::GetPrimitive("Cylinder")->HasFlatFaces());  // smooth sides
    std::string error;
    // The first normal in the text is twice as long as the rest. Reading brings it to unit length,
    // so all four match and both triangles count as flat.
    const auto mesh = ParseMeshFile(kQuad, error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(mesh->HasFlatFaces());
    // A change is looked at again: one bent normal, then none at all.
    std::vector<Vector3> normals = mesh->normals();
    // Still unit length (0.36 + 0.64 = 1), so only the direction differs. Both triangles use
    // vertex 2, so neither keeps a single normal.
    normals[2] = Vector3(0, 0.6f, -0.8f);
    mesh->SetNormals(normals);
    EXPECT_FALSE(mesh->HasFlatFaces());
    mesh->SetNormals({});
    EXPECT_FALSE(mesh->HasFlatFaces());
    // The local copy still holds four normals after the mesh's own list was emptied, so undoing
    // the bend makes the faces flat again.
    normals[2] = normals[1];
    mesh->SetNormals(normals);
    EXPECT_TRUE(mesh->HasFlatFaces());
}

// The renderer interpolates only the colour channels that vary over a mesh.
TEST(MeshFileTest, ColourKindIsTheLeastThatHoldsTheColours) {
    // The last of these is white in red, green and blue and differs only in alpha, which is enough
    // to need all four channels.
    const Color grey(0.5f, 0.5f, 0.5f), red(0.9f, 0.2f, 0.1f), clear(1, 1, 1, 0.5f);
    const struct {
        std::vector<Color> colors;
        MeshColors kind;
    } cases[] = {
        {{}, MeshColors::None},
        {{Color::White(), Color::White()}, MeshColors::None},
        {{Color::White(), grey}, MeshColors::Grey},  // the vertex past them counts as white
        {{grey, red, grey}, MeshColors::Rgb},
        {{grey, clear, grey}, MeshColors::Rgba},
        {{grey, grey, grey, red}, MeshColors::Grey},  // a colour past the vertices is never drawn
    };
    auto mesh = MakeQuadMesh();
    // Three vertices are the measure for the lists above: two colours leave one vertex without,
    // and four have one to spare.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (const auto& c : cases) {
        // One mesh serves all the cases, so the kind has to be worked out again for each list and
        // must be able to drop, as from Rgba back to Grey in the last two.
        mesh->SetColors(c.colors);
        EXPECT_EQ(mesh->colorKind(), c.kind) << c.colors.size() << " colours";
    }
}

TEST(MeshFileTest, WithoutNormalsTheyAreWorkedOutFromTheFaces) {
    std::string error;
    const auto mesh = ParseMeshFile(R"({"version":1,"positions":[0,0,0, 0,1,0, 1,0,0],"submeshes":[[0,1,2]]})", error);
    ASSERT_TRUE(mesh) << error;
    // The edges from the first corner are (0,1,0) and (1,0,0); their cross product is (0,0,-1),
    // already of unit length.
    ASSERT_EQ(mesh->normals().size(), 3u);
    // Clockwise seen from -Z: the face looks towards -Z.
    EXPECT_NEAR(mesh->normals()[0].z, -1.0f, 1e-6f);
}

TEST(MeshFileTest, BadFilesAreRefusedWithTheReason) {
    const struct {
        const char* text;
        // Only a part of the message, found anywhere in the error, so the text around it may
        // change without breaking the test.
        const char* reason;
    } cases[] = {
        {"{\"version\":1,", "not valid JSON"},
        {"[1,2,3]", "not a JSON object"},
        {R"({"positions":[0,0,0],"submeshes":[[0,0,0]]})", "\"version\" must be 1"},
        {R"({"version":2,"positions":[0,0,0],"submeshes":[[0,0,0]]})", "\"version\" must be 1"},
        {R"({"version":1,"submeshes":[[0,0,0]]})", "no \"positions\""},
        {R"({"version":1,"positions":[0,0,0,1],"submeshes":[[0,0,0]]})",
         "\"positions\" holds 4 numbers, not groups of 3"},
        {R"({"version":1,"positions":[0,0,"x"],"submeshes":[[0,0,0]]})",
         "\"positions\" holds something that is not a number"},
        {R"({"version":1,"positions":[0,0,1e300],"submeshes":[[0,0,0]]})", "\"positions\" holds a number out of range"},
        {R"({"version":1,"positions":[0,0,0],"normals":[0,1,0,0,1,0],"submeshes":[[0,0,0]]})",
         "\"normals\" has 2 entries for 1 positions"},
        {R"({"version":1,"positions":[0,0,0],"uv":{},"submeshes":[[0,0,0]]})", "\"uv\" is not a list of numbers"},
        {R"({"version":1,"positions":[0,0,0]})", "\"submeshes\" must be a list of triangle lists"},
        {R"({"version":1,"positions":[0,0,0],"submeshes":[[0,0]]})", "submesh 0 holds 2 indices, not whole triangles"},
        {R"({"version":1,"positions":[0,0,0],"submeshes":[[0,0,0],[0,0,1]]})",
         "submesh 1: index 1 is past the 1 positions"},
        {R"({"version":1,"positions":[0,0,0],"submeshes":[[0,0,-1]]})", "not a whole number of 0 or more"},
        {R"({"version":1,"positions":[0,0,0],"submeshes":[[0,0,0.5]]})", "not a whole number of 0 or more"},
        {R"({"version":1,"positions":[0,0,0],"submeshes":[7]})", "submesh 0 is not a list of indices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so a message left by an earlier one cannot pass for this one's.
        std::string error;
        EXPECT_EQ(ParseMeshFile(c.text, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(MeshFileTest, OversizedListsAreRefused) {
    std::string many = R"({"version":1,"positions":[)";
    // The <= writes one position more than the limit, the smallest count that is over it. The
    // submesh that follows is valid, which leaves the size as the only fault.
    for (size_t i = 0; i <= kMaxMeshFileVertices; ++i) many += i ? ",0,0,0" : "0,0,0";
    many += R"(],"submeshes":[[0,0,0]]})";
    std::string error;
    EXPECT_EQ(ParseMeshFile(many, error), nullptr);
    EXPECT_NE(error.find("more than 65536 entries"), std::string::npos) << error;
}

class MeshFilterFileTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(assets / "Resources" / "Meshes");
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a filter asks for it.
        std::ofstream(assets / "Resources" / "Meshes" / (name + ".mesh.json")) << text;
    }
    // Each call makes a new object, so two filters with the same mesh name share nothing but what
    // the engine caches. The object's name, Part, turns up in the warning checked below.
    MeshFilter* Filter(const std::string& meshName) {
        auto* filter = GameObject::Create("Part")->AddComponent<MeshFilter>();
        filter->meshName = meshName;
        return filter;
    }

    // Member order matters: the engine is given this folder's path, so the folder must exist
    // first, and the log is already capturing when the engine starts. Destruction runs in reverse,
    // so the engine goes before both.
    engine::testing::TempDir assets{"mesh-assets"};
    engine::testing::LogCapture log;
    engine::testing::HeadlessEngine headless{assets.Path()};
};

TEST_F(MeshFilterFileTest, NamesAMeshFileOrAPrimitive) {
    Write("Quad", kQuad);
    const auto& mesh = Filter("Meshes/Quad")->mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(Filter("Meshes/Quad")->mesh(), mesh);  // one copy, cached
    EXPECT_EQ(Filter("Cube")->mesh(), Mesh::GetPrimitive("Cube"));
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(MeshFilterFileTest, ABadOrMissingFileDrawsNothingAndSaysWhy) {
    // Well-formed JSON with a single position, so only index 0 would be valid and the refusal
    // comes from the index check.
    Write("Broken", R"({"version":1,"positions":[0,0,0],"submeshes":[[0,0,9]]})");
    EXPECT_EQ(Filter("Meshes/Broken")->mesh(), nullptr);
    // Two messages are expected: one carries the parser's reason, the other names the object whose
    // filter asked for the mesh.
    EXPECT_TRUE(log.Contains("Resource 'Meshes/Broken' not loaded: submesh 0: index 9 is past the 1 positions"));
    EXPECT_TRUE(log.Contains("MeshFilter on 'Part': no built-in mesh or mesh file called 'Meshes/Broken'"));
    EXPECT_EQ(Filter("Meshes/Gone")->mesh(), nullptr);
    // The log still holds the lines about the broken file, so the check has to name this one.
    EXPECT_TRUE(log.Contains("Resource 'Meshes/Gone' not loaded"));
}

}  // namespace
