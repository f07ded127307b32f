// Chunk meshing: only faces that border an empty or hidden cell; rebuilds only where the
// look changed.
#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(chunk.mesh->triangles().size(), 54u * 6);  // two triangles a face
    EXPECT_EQ(chunk.mesh->vertices().size(), 54u * 4);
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
    // Negative coordinates land in their own chunks.
    EXPECT_EQ(VoxelGrid::ChunkOf({-1, -1, -1}), Vector3Int(-1, -1, -1));
    EXPECT_EQ(VoxelGrid::ChunkOf({-VoxelGrid::kChunkX, 0, 0}), Vector3Int(-1, 0, 0));
    EXPECT_EQ(VoxelGrid::ChunkOf({-VoxelGrid::kChunkX - 1, 0, 0}), Vector3Int(-2, 0, 0));
}

}  // namespace
