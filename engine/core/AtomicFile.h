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
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr);

// Reads a whole regular file. Returns nullopt and fills `error` when the file is missing,
// unreadable or not a regular file (a FIFO or a device in its place is refused at once, never
// waited on). Does not log: a missing file is often normal, so the caller decides.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);

// True for a name WriteFileAtomically gives its temporary files: <target>.tmp-<pid>-<n>.
bool IsOwnTempFileName(std::string_view name);

// Deletes the temporary files of saves that never finished (their process was killed) from
// `folder`: regular files named as IsOwnTempFileName says whose process no longer runs. Logs
// and returns how many went.
int RemoveStaleTempFiles(const std::filesystem::path& folder);

}  // namespace engine
