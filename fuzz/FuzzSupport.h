#pragma once
// Shared by the fuzz targets: a quiet log and a headless engine kept for the whole run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Log lines would drown the fuzzer's own output; they are still formatted and masked.
inline void QuietLog() { engine::Log::SetLevel(engine::LogLevel::Off); }

// Stops the run with a message when an invariant does not hold (libFuzzer saves the input).
[[noreturn]] void Fail(const char* what);

// A private folder under the temp directory, removed at exit.
const std::filesystem::path& ScratchFolder();

}  // namespace fuzz
