// Meshing voxel chunks (no GPU needed).
//
// BM_VoxelChunkRebuild: a 64 x 64 x 8 block of 1 m cells in two looks (the dig level's
// block, four chunks across), with a trench cut down its middle; each iteration cuts the next
// cell of the trench's floor, which dirties its chunk (and a neighbour at a border), and
// rebuilds what changed, as while the dozer cuts. Counters: chunks rebuilt per iteration,
// and the triangles and cell faces of the whole block's meshes.
//
// BM_VoxelBlockBuild: building the whole block's meshes from scratch, as at a level's load.
//
// BM_VoxelBlockFill: setting the whole block's 32,768 cells into an empty grid, as the first
// sync of a level's voxels does (the meshing not included).

#include <benchmark/benchmark.h>

#include "engine/render/Material.h"
#include "engine/render/VoxelGrid.h"

namespace {

using namespace engine;

constexpr int kSide = 64, kDepth = 8;

void FillBlock(VoxelGrid& grid, const Material& top, const Material& below) {
    for (int y = 0; y < kDepth; ++y)
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) grid.SetCell({x, -y, z}, y < 2 ? &top : &below);
}

int Triangles(const VoxelGrid& grid) {
    size_t n = 0;
    for (const auto& [key, chunk] : grid.chunks())
        if (chunk.mesh) n += chunk.mesh->triangles().size() / 3;
    return int(n);
}

void BM_VoxelChunkRebuild(benchmark::State& state) {
    auto top = Material::Create(ShaderKind::Lit, Color(0.55f, 0.4f, 0.25f));
    auto below = Material::Create(ShaderKind::Lit, Color(0.45f, 0.3f, 0.2f));
    VoxelGrid grid;
    FillBlock(grid, *top, *below);
    for (int z = 0; z < kSide; ++z)
        for (int x = 28; x < 34; ++x) grid.ClearCell({x, 0, z});  // a trench across the chunk border
    grid.RebuildDirty();
    int z = 0, layer = 1, rebuilt = 0, iterations = 0;
    for ([[maybe_unused]] auto _ : state) {
        grid.ClearCell({30, -layer, z});
        rebuilt += grid.RebuildDirty();
        ++iterations;
        if (++z == kSide) {
            z = 0;
            if (++layer == kDepth) {
                state.PauseTiming();
                for (int y = 1; y < kDepth; ++y)
                    for (int zz = 0; zz < kSide; ++zz) grid.SetCell({30, -y, zz}, below.get());
                grid.RebuildDirty();
                layer = 1;
                state.ResumeTiming();
            }
        }
    }
    state.counters["rebuilds_per_cut"] = double(rebuilt) / double(iterations);
    state.counters["triangles"] = Triangles(grid);
    state.counters["faces"] = grid.BuiltFaceCount();
}
BENCHMARK(BM_VoxelChunkRebuild)->Unit(benchmark::kMillisecond);

void BM_VoxelBlockBuild(benchmark::State& state) {
    auto top = Material::Create(ShaderKind::Lit, Color(0.55f, 0.4f, 0.25f));
    auto below = Material::Create(ShaderKind::Lit, Color(0.45f, 0.3f, 0.2f));
    VoxelGrid grid;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        grid.Clear();
        FillBlock(grid, *top, *below);
        state.ResumeTiming();
        grid.RebuildDirty();
    }
    state.counters["chunks"] = double(grid.chunks().size());
    state.counters["triangles"] = Triangles(grid);
}
BENCHMARK(BM_VoxelBlockBuild)->Unit(benchmark::kMillisecond);

void BM_VoxelBlockFill(benchmark::State& state) {
    auto top = Material::Create(ShaderKind::Lit, Color(0.55f, 0.4f, 0.25f));
    auto below = Material::Create(ShaderKind::Lit, Color(0.45f, 0.3f, 0.2f));
    VoxelGrid grid;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        grid.Clear();
        state.ResumeTiming();
        FillBlock(grid, *top, *below);
    }
    state.counters["chunks"] = double(grid.chunks().size());
}
BENCHMARK(BM_VoxelBlockFill)->Unit(benchmark::kMillisecond);

}  // namespace
