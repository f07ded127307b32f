#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces `path` with `contents` so that readers see either the old file or the complete new
// one, even after a crash: writes a temporary file beside the target, fsyncs it and renames it
// over the target. On failure logs the step and reason, removes the temporary file, leaves the
// old file untouched, fills `error` (when given) and returns false. The parent folder must exist.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::string* error = nullptr);

// Reads a whole file. Returns nullopt and fills `error` when the file is missing or unreadable.
// Does not log: a missing file is often normal, so the caller decides.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
