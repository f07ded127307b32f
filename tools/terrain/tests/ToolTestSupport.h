#pragma once
// Shared by the tool's tests: the sample files, a command's captured output, small file helpers.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/AtomicFile.h"
#include "engine/testing/EngineFixture.h"

namespace tool_test {

// The standard serialiser's samples (the terrain file tests' copies) and the game's level file.
inline std::filesystem::path Sample(const std::string& name) {
    return engine::testing::ProjectAssetsPath().parent_path() / "terrain/tests/data" / name;
}
inline std::filesystem::path DigCubeBlock() {
    return engine::testing::ProjectAssetsPath() / "StreamingAssets/DigCubeBlock.xml";
}

inline std::string Bytes(const std::filesystem::path& path) {
    auto bytes = engine::ReadTextFile(path);
    EXPECT_TRUE(bytes) << path;
    return bytes.value_or("");
}

inline void Save(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(engine::WriteFileAtomically(path, text)) << path;
}

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs one of TerrainTool's commands with its streams captured.
template <typename Command>
Result Capture(Command command) {
    std::ostringstream out, err;
    Result r;
    r.code = command(out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace tool_test
