#pragma once
// The level terrain file: a TerrainData in the standard XML serialiser's layout (UTF-8 with
// byte-order mark, the xsi/xsd declarations, two-space indentation, elements in field order,
// empty arrays as <name />, floats in their shortest round-trip form, no newline at the end).
// Reading takes files in that layout from any writer: CRLF or LF, with or without the mark,
// elements matched by name (unknown ones ignored, absent ones left at zero or absent).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "terrain/TerrainData.h"

namespace TerrainFile {

// Parses a file's text. On failure returns nullopt and sets `error` (without the file name).
std::optional<TerrainData> Parse(std::string_view text, std::string& error);
// The file's bytes for `data`.
std::string Serialize(const TerrainData& data);

// Reads and parses a file; errors name the file.
std::optional<TerrainData> Read(const std::filesystem::path& path, std::string& error);
// Writes atomically (a failed write leaves any old file as it was); errors name the file.
bool Write(const std::filesystem::path& path, const TerrainData& data, std::string& error);

// A float as the serialiser writes it: the shortest digits that read back to the same value,
// fixed notation for decimal exponents from -5 to the digit count (at least 9), otherwise
// "d.dddE+XX"; "NaN", "INF" and "-INF" for the special values.
std::string FormatFloat(float value);

}  // namespace TerrainFile
