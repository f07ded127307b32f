// Chunk meshing: only faces that border an empty or hidden cell, merged where the look
// allows and watertight; rebuilds only where the look changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/render/VoxelGrid.h"

using namespace engine;

namespace {

using Face = VoxelGrid::Face;

void FillBlock(VoxelGrid& grid, const Material& material, int n, Vector3Int at = {}) {
    for (int y = 0; y < n; ++y)
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) grid.SetCell(at + Vector3Int(x, y, z), &material);
}

// Faces on the block's outside (what a viewer outside a 3×3×3 block at the origin can see).
std::vector<Face> Outside(const std::vector<Face>& faces) {
    static const Vector3Int kDir[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Face> out;
    for (const Face& f : faces) {
        const Vector3Int n = f.cell + kDir[f.direction];
        if (n.x < 0 || n.y < 0 || n.z < 0 || n.x > 2 || n.y > 2 || n.z > 2) out.push_back(f);
    }
    std::sort(out.begin(), out.end(), [](const Face& a, const Face& b) {
        return std::tie(a.cell.x, a.cell.y, a.cell.z, a.direction) <
               std::tie(b.cell.x, b.cell.y, b.cell.z, b.direction);
    });
    return out;
}

constexpr Vector3Int kDir[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

struct Triangle {
    Vector3 p[3];
    Vector2 uv[3];
    Color c[3];
    Vector3 normal;
};

std::vector<Triangle> Triangles(const VoxelGrid& grid) {
    std::vector<Triangle> out;
    for (const auto& [key, chunk] : grid.chunks()) {
        if (!chunk.mesh) continue;
        const Mesh& m = *chunk.mesh;
        for (size_t i = 0; i + 2 < m.triangles().size(); i += 3) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = m.triangles()[i + size_t(k)];
                t.p[k] = m.vertices()[v];
                t.uv[k] = m.uv()[v];
                t.c[k] = m.colors()[v];
            }
            t.normal = m.normals()[m.triangles()[i]];
            out.push_back(t);
        }
    }
    return out;
}

// Barycentric weights of `q` in `t` when q lies in its plane and inside it (edges excluded).
std::optional<Vector3> Inside(const Triangle& t, const Vector3& q) {
    const Vector3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0], d = q - t.p[0];
    if (std::abs(Vector3::Dot(d, t.normal)) > 1e-4f) return std::nullopt;
    const float d11 = Vector3::Dot(e1, e1), d12 = Vector3::Dot(e1, e2), d22 = Vector3::Dot(e2, e2);
    const float denom = d11 * d22 - d12 * d12;
    if (denom <= 0.0f) return std::nullopt;
    const float b1 = (d22 * Vector3::Dot(d, e1) - d12 * Vector3::Dot(d, e2)) / denom;
    const float b2 = (d11 * Vector3::Dot(d, e2) - d12 * Vector3::Dot(d, e1)) / denom;
    const float b0 = 1.0f - b1 - b2;
    constexpr float kEps = 1e-5f;
    if (b0 <= kEps || b1 <= kEps || b2 <= kEps) return std::nullopt;
    return Vector3(b0, b1, b2);
}

// Point on the face of `cell` toward `direction`, at (s, t) of the way along its u and w axes.
Vector3 OnFace(const Vector3Int& cell, int direction, float s, float t) {
    const int axis = direction / 2;
    Vector3 u, w;
    u[(axis + 1) % 3] = 1.0f;
    w[(axis + 2) % 3] = 1.0f;
    return cell.ToVector3() + kDir[direction].ToVector3() * 0.5f + u * (s - 0.5f) + w * (t - 0.5f);
}

struct Hit {
    int count = 0;
    Vector2 uv;
    float shade = 0.0f;
};
Hit Sample(const std::vector<Triangle>& tris, int direction, const Vector3& q) {
    Hit hit;
    for (const Triangle& t : tris) {
        if (Vector3::Dot(t.normal, kDir[direction].ToVector3()) < 0.99f) continue;
        if (auto b = Inside(t, q)) {
            ++hit.count;
            hit.uv = t.uv[0] * b->x + t.uv[1] * b->y + t.uv[2] * b->z;
            hit.shade = t.c[0].r * b->x + t.c[1].r * b->y + t.c[2].r * b->z;
        }
    }
    return hit;
}

// The built meshes cover exactly the faces the cells call for: every face once, with the
// texture repeating per cell as on a quad of its own; the area per direction and plane is
// the number of faces there; and no vertex sits inside another triangle's edge.
void ExpectCoversExactlyTheFaces(const VoxelGrid& grid) {
    const std::vector<Triangle> tris = Triangles(grid);
    const std::vector<Face> faces = grid.ComputeFaces();
    EXPECT_EQ(grid.BuiltFaceCount(), int(faces.size()));
    constexpr float s = 0.3183f, t = 0.7071f;                  // off every diagonal and fan edge
    std::map<std::pair<int, int>, double> faceArea, meshArea;  // by direction and doubled plane
    for (const Face& f : faces) {
        const Vector3 q = grid.origin + OnFace(f.cell, f.direction, s, t);
        const Hit hit = Sample(tris, f.direction, q);
        EXPECT_EQ(hit.count, 1) << "face of " << f.cell.x << "," << f.cell.y << "," << f.cell.z << " dir "
                                << f.direction;
        EXPECT_NEAR(hit.uv.x - std::floor(hit.uv.x), s, 1e-4f);
        EXPECT_NEAR(hit.uv.y - std::floor(hit.uv.y), t, 1e-4f);
        faceArea[{f.direction, int(std::lround(2.0f * (q - grid.origin)[f.direction / 2]))}] += 1.0;
    }
    for (const Triangle& tri : tris) {
        int direction = 0;
        while (Vector3::Dot(tri.normal, kDir[direction].ToVector3()) < 0.99f) ++direction;
        const double area = 0.5 * Vector3::Cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]).Magnitude();
        EXPECT_GT(Vector3::Dot(Vector3::Cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]), tri.normal), 0.0f)
            << "wound toward its normal";
        meshArea[{direction, int(std::lround(2.0f * (tri.p[0] - grid.origin)[direction / 2]))}] += area;
    }
    // Corners meant to be one point are the same to the bit, from whichever chunk.
    for (const Triangle& a : tris)
        for (const Triangle& b : tris)
            for (const Vector3& p : a.p)
                for (const Vector3& q : b.p)
                    if ((p - q).SqrMagnitude() < 1e-6f) EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z);
    ASSERT_EQ(meshArea.size(), faceArea.size());
    for (const auto& [plane, area] : faceArea) EXPECT_NEAR(meshArea[plane], area, 1e-3);

    for (const Triangle& a : tris)
        for (const Triangle& b : tris)
            for (const Vector3& v : b.p)
                for (int e = 0; e < 3; ++e) {
                    const Vector3 p0 = a.p[e], p1 = a.p[(e + 1) % 3];
                    const Vector3 along = p1 - p0;
                    const float k = Vector3::Dot(v - p0, along) / along.SqrMagnitude();
                    if (k <= 1e-4f || k >= 1.0f - 1e-4f) continue;
                    EXPECT_GT((p0 + along * k - v).Magnitude(), 1e-4f) << "a T-junction";
                }
}

int TriangleCount(const VoxelGrid& grid) {
    size_t n = 0;
    for (const auto& [key, chunk] : grid.chunks())
        if (chunk.mesh) n += chunk.mesh->triangles().size() / 3;
    return int(n);
}

struct Box {
    Vector3Int at, size;
    int look;
};

TEST(VoxelGrid, BlockEmitsOnlyItsBorderFaces) {
    auto dirt = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    VoxelGrid grid;
    FillBlock(grid, *dirt, 3);
    EXPECT_EQ(grid.ComputeFaces().size(), 54u);
    EXPECT_EQ(grid.RebuildDirty(), 1);
    EXPECT_EQ(grid.BuiltFaceCount(), 54);
    const auto& chunk = grid.chunks().begin()->second;
    ASSERT_EQ(chunk.parts.size(), 1u);
    ASSERT_NE(chunk.mesh, nullptr);
    ExpectCoversExactlyTheFaces(grid);
    const std::vector<Face> outside = Outside(grid.ComputeFaces());

    // Hiding the buried centre cell changes nothing anyone can see.
    EXPECT_TRUE(grid.SetVisible({1, 1, 1}, false));
    EXPECT_EQ(grid.ComputeFaces().size(), 54u);
    EXPECT_EQ(Outside(grid.ComputeFaces()), outside);
    grid.SetVisible({1, 1, 1}, true);

    // Hiding a corner takes its three outer faces away and opens three of its neighbours'.
    EXPECT_TRUE(grid.SetVisible({0, 0, 0}, false));
    const auto faces = grid.ComputeFaces();
    EXPECT_EQ(faces.size(), 54u);
    EXPECT_NE(Outside(faces), outside);
    EXPECT_EQ(std::count_if(faces.begin(), faces.end(), [](const Face& f) { return f.cell == Vector3Int(0, 0, 0); }),
              0);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), Face{{1, 0, 0}, 1}), 1);  // the -X face of its +X neighbour
    EXPECT_TRUE(grid.HasCell({0, 0, 0}));                                      // hidden, not forgotten
    EXPECT_FALSE(grid.IsVisible({0, 0, 0}));

    // Emptying a cell beside the closed hole opens the hole: its faces show again.
    grid.SetVisible({0, 0, 0}, true);
    grid.ClearCell({1, 1, 0});
    EXPECT_EQ(grid.ComputeFaces().size(), 54u - 1 + 4 + 1);  // front face gone; 4 sides and the centre's face open
}

TEST(VoxelGrid, MergesEvenlyShadedFacesAndStaysWatertight) {
    auto dirt = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    auto clay = Material::Create(ShaderKind::Lit, Color(0.7f, 0.3f, 0.2f));
    auto clamped = Material::Create();
    auto picture = Texture::Create(Texture2D(2, 2, Color32(200, 150, 100, 255)));
    picture->SetWrapMode(TextureWrapMode::Clamp);
    clamped->SetMainTexture(picture);
    auto halfScale = Material::Create();
    halfScale->SetMainTexture(Texture::Create(Texture2D(2, 2, Color32(200, 150, 100, 255))));
    halfScale->SetMainTextureScale({0.5f, 1.0f});
    const Material* looks[] = {dirt.get(), clay.get(), clamped.get(), halfScale.get()};

    struct Case {
        const char* name;
        std::vector<Box> boxes;
        std::vector<Vector3Int> holes;
        int maxTriangles;  // at most this many triangles (two a face would be far more)
    };
    const Vector3Int c{4, 4, 4};  // inside the first chunk, away from its border
    const Case cases[] = {
        {"flat slab", {{c, {8, 1, 8}, 0}}, {}, 12},
        {"slab with a hole", {{c, {6, 1, 6}, 0}}, {c + Vector3Int(2, 0, 2)}, 80},
        {"an L", {{c, {6, 2, 2}, 0}, {c + Vector3Int(0, 0, 2), {2, 2, 4}, 0}}, {}, 80},
        {"two looks side by side", {{c, {4, 1, 4}, 0}, {c + Vector3Int(4, 0, 0), {4, 1, 4}, 1}}, {}, 20},
        {"a post on a slab", {{c, {5, 1, 5}, 0}, {c + Vector3Int(2, 1, 2), {1, 1, 1}, 1}}, {}, 120},
        {"across a chunk border", {{{VoxelGrid::kChunkX - 3, 4, 4}, {6, 1, 3}, 0}}, {}, 80},
        {"looks changing along a chunk border",
         {{{VoxelGrid::kChunkX - 3, 4, 4}, {6, 1, 8}, 0}, {{VoxelGrid::kChunkX, 4, 6}, {3, 1, 2}, 1}},
         {},
         80},
        {"a step up at a chunk border",
         {{{VoxelGrid::kChunkX - 3, 4, 4}, {6, 1, 5}, 0}, {{VoxelGrid::kChunkX, 5, 5}, {3, 1, 2}, 0}},
         {},
         200},
        {"a clamped texture", {{c, {3, 1, 3}, 2}}, {}, 2 * 30},
        {"a texture scaled by a half", {{c, {3, 1, 3}, 3}}, {}, 2 * 30},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VoxelGrid grid;
        for (const Box& box : test.boxes)
            for (int y = 0; y < box.size.y; ++y)
                for (int z = 0; z < box.size.z; ++z)
                    for (int x = 0; x < box.size.x; ++x) grid.SetCell(box.at + Vector3Int(x, y, z), looks[box.look]);
        for (const Vector3Int& hole : test.holes) grid.ClearCell(hole);
        grid.RebuildDirty();
        ExpectCoversExactlyTheFaces(grid);
        EXPECT_LE(TriangleCount(grid), test.maxTriangles);
        if (test.boxes[0].look >= 2) EXPECT_EQ(TriangleCount(grid), 2 * grid.BuiltFaceCount()) << "not merged";
    }
}

TEST(VoxelGrid, ANewLookOnAChunkBorderRebuildsTheChunkBeside) {
    auto dirt = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    auto clay = Material::Create(ShaderKind::Lit, Color(0.7f, 0.3f, 0.2f));
    VoxelGrid grid;
    for (int z = 0; z < 8; ++z)
        for (int x = VoxelGrid::kChunkX - 4; x < VoxelGrid::kChunkX + 4; ++x) grid.SetCell({x, 0, z}, dirt.get());
    grid.RebuildDirty();
    // The neighbour's border strip now ends at z 3 and 5; this chunk's edge must meet it there.
    grid.SetCell({VoxelGrid::kChunkX, 0, 3}, clay.get());
    grid.SetCell({VoxelGrid::kChunkX, 0, 4}, clay.get());
    EXPECT_EQ(grid.RebuildDirty(), 2);
    ExpectCoversExactlyTheFaces(grid);
}

// Uneven ground over the corner where four chunks meet: strips, rectangles and shaded quads
// from every side still meet without gaps.
TEST(VoxelGrid, UnevenGroundAcrossChunkCornersStaysWatertight) {
    auto dirt = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    auto clay = Material::Create(ShaderKind::Lit, Color(0.7f, 0.3f, 0.2f));
    VoxelGrid grid;
    grid.origin = {0.3f, -2.3f, 0.1f};  // off the whole metres, as a voxel parent may be
    for (int z = -5; z < 5; ++z)
        for (int x = VoxelGrid::kChunkX - 5; x < VoxelGrid::kChunkX + 5; ++x) {
            const int height = 1 + ((x * 7 + z * 13) & 7) / 3;
            for (int y = 0; y < height; ++y) grid.SetCell({x, y, z}, (x + y) % 4 == 0 ? clay.get() : dirt.get());
        }
    grid.RebuildDirty();
    EXPECT_EQ(grid.chunks().size(), 4u);
    ExpectCoversExactlyTheFaces(grid);
}

TEST(VoxelGrid, OccludedFacesKeepTheirCornerShades) {
    auto dirt = Material::Create();
    VoxelGrid grid;
    FillBlock(grid, *dirt, 5, {0, 0, 0});
    for (int y = 1; y < 5; ++y)
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 5; ++x) grid.ClearCell({x, y, z});
    grid.SetCell({2, 1, 2}, dirt.get());  // a post on a 5 x 1 x 5 slab
    grid.RebuildDirty();
    const std::vector<Triangle> tris = Triangles(grid);
    // Near a corner, off both diagonals.
    constexpr float kNear = 0.004f, kNear2 = 0.009f, kFar = 1.0f - kNear, kFar2 = 1.0f - kNear2;
    struct Expect {
        Vector3Int cell;
        int direction;
        float s, t;  // where on the face, along u and w
        float shade;
    };
    // Top faces (u = z, w = x) and the post's +X side (u = y, w = z).
    const Expect expects[] = {
        {{1, 0, 2}, 2, kNear, kFar2, 0.86f},  // beside the post: one side in the way
        {{1, 0, 2}, 2, kFar, kFar2, 0.86f},  {{1, 0, 2}, 2, kNear, kNear2, 1.0f},  // the far side is open
        {{1, 0, 1}, 2, kFar, kFar2, 0.86f},                                     // diagonal to the post: only the corner
        {{1, 0, 1}, 2, kNear, kNear2, 1.0f}, {{0, 0, 0}, 2, 0.5f, 0.3f, 1.0f},  // an open corner of the slab
        {{2, 1, 2}, 0, kNear, 0.5f, 0.72f},  // the post's foot: the slab below and its corner
        {{2, 1, 2}, 0, kFar, 0.5f, 1.0f},
    };
    for (const Expect& e : expects) {
        const Hit hit = Sample(tris, e.direction, OnFace(e.cell, e.direction, e.s, e.t));
        EXPECT_EQ(hit.count, 1);
        EXPECT_NEAR(hit.shade, e.shade, 0.01f) << e.cell.x << "," << e.cell.y << "," << e.cell.z;
    }
}

TEST(VoxelGrid, RebuildsOnlyTheChunkWhoseLookChanged) {
    auto dirt = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    auto clay = Material::Create(ShaderKind::Lit, Color(0.7f, 0.3f, 0.2f));
    VoxelGrid grid;
    // Two blocks well inside two different chunks.
    const Vector3Int a{4, 4, 4}, b{VoxelGrid::kChunkX + 4, 4, 4};
    FillBlock(grid, *dirt, 3, a);
    FillBlock(grid, *dirt, 3, b);
    EXPECT_EQ(grid.RebuildDirty(), 2);
    const auto* chunkA = grid.FindChunk(VoxelGrid::ChunkOf(a));
    const auto* chunkB = grid.FindChunk(VoxelGrid::ChunkOf(b));
    ASSERT_TRUE(chunkA && chunkB);
    const uint64_t buildsA = chunkA->buildCount, buildsB = chunkB->buildCount;

    // A new material in one cell: only chunk A is rebuilt, now with two parts.
    EXPECT_TRUE(grid.SetCell(a, clay.get()));
    EXPECT_EQ(grid.RebuildDirty(), 1);
    EXPECT_EQ(chunkA->buildCount, buildsA + 1);
    EXPECT_EQ(chunkB->buildCount, buildsB);
    EXPECT_EQ(chunkA->parts.size(), 2u);
    EXPECT_EQ(chunkA->mesh->subMeshCount(), 2);

    // The same look again, even through another material object, changes nothing.
    auto sameAsClay = clay->Clone();
    EXPECT_FALSE(grid.SetCell(a, sameAsClay.get()));
    EXPECT_FALSE(grid.SetCell(b, dirt.get()));
    EXPECT_FALSE(grid.HasDirtyChunks());
    EXPECT_EQ(grid.materialCount(), 2);

    // Cells go back to one look: the unused entry is released.
    grid.SetCell(a, dirt.get());
    EXPECT_EQ(grid.materialCount(), 1);
    grid.RebuildDirty();
    EXPECT_EQ(chunkA->parts.size(), 1u);
}

TEST(VoxelGrid, FacesAcrossChunkBordersAreCulledAndFollowChanges) {
    auto dirt = Material::Create();
    VoxelGrid grid;
    // A 2-long bar straddling the border between chunk 0 and chunk 1 along X.
    const Vector3Int left{VoxelGrid::kChunkX - 1, 0, 0}, right{VoxelGrid::kChunkX, 0, 0};
    grid.SetCell(left, dirt.get());
    grid.SetCell(right, dirt.get());
    grid.RebuildDirty();
    EXPECT_EQ(grid.BuiltFaceCount(), 10);
    // Removing one side rebuilds its neighbour too, whose inner face now shows.
    grid.ClearCell(right);
    EXPECT_EQ(grid.RebuildDirty(), 2);
    EXPECT_EQ(grid.BuiltFaceCount(), 6);
    // A chunk asked for before it is made is found once made: a second cell joins the first.
    const Vector3Int far{3 * VoxelGrid::kChunkX, 0, 0};
    grid.ClearCell(far);
    EXPECT_FALSE(grid.SetVisible(far, true));
    grid.SetCell(far, dirt.get());
    grid.SetCell(far + Vector3Int(1, 0, 0), dirt.get());
    EXPECT_TRUE(grid.HasCell(far));
    grid.RebuildDirty();
    EXPECT_EQ(grid.BuiltFaceCount(), 6 + 10);
    // Negative coordinates land in their own chunks.
    EXPECT_EQ(VoxelGrid::ChunkOf({-1, -1, -1}), Vector3Int(-1, -1, -1));
    EXPECT_EQ(VoxelGrid::ChunkOf({-VoxelGrid::kChunkX, 0, 0}), Vector3Int(-1, 0, 0));
    EXPECT_EQ(VoxelGrid::ChunkOf({-VoxelGrid::kChunkX - 1, 0, 0}), Vector3Int(-2, 0, 0));
}

}  // namespace
