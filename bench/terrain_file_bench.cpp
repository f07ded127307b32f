// Reading the level terrain file: the largest shipped level's text (1.8 MB, 65,000 elements)
// parsed into its record, as the game does when the level loads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "terrain/TerrainFile.h"

namespace {

const std::string& BigLevelText() {
    static const std::string text = engine::ReadTextFile(std::filesystem::path(__FILE__).parent_path().parent_path() /
                                                         "assets/StreamingAssets/DigBigBlock.xml")
                                        .value_or("");
    return text;
}

void BM_TerrainFileParse(benchmark::State& state) {
    const std::string& text = BigLevelText();
    for ([[maybe_unused]] auto _ : state) {
        std::string error;
        auto data = TerrainFile::Parse(text, error);
        if (!data || !data->cubes) state.SkipWithError(("not read: " + error).c_str());
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TerrainFileParse)->Unit(benchmark::kMillisecond);

}  // namespace
