#pragma once
// The level terrain file: a TerrainData in the standard XML serialiser's layout (UTF-8 with
// byte-order mark, the xsi/xsd declarations, two-space indentation, elements in field order,
// empty arrays as <name />, floats in their shortest round-trip form, no newline at the end).
// Reading takes files in that layout from any writer: CRLF or LF, with or without the mark,
// elements matched by name (unknown ones ignored, absent ones left at zero or absent).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "terrain/TerrainData.h"

namespace TerrainFile {

// Parses a file's text. On failure returns nullopt and sets `error` (without the file name).
// A document that XML 1.0 does not allow is refused, as the standard serialiser's reader
// refuses it: more than one root element, or a character outside XML's set (U+0001, U+FFFE,
// a lone surrogate, bytes that are not UTF-8), written raw or as a character reference.
std::optional<TerrainData> Parse(std::string_view text, std::string& error);
// The two readers behind Parse, which give the same record for any text both take. The scan
// reads the writer's own layout directly (a level file of 65,000 elements in about a
// millisecond) and declines, giving nullopt, any text it does not take: another writer's
// markup, a value that does not read, anything the document reader might refuse. The document
// reader takes any layout as an XML document and gives the errors.
std::optional<TerrainData> ScanWriterLayout(std::string_view text);
std::optional<TerrainData> ParseDocument(std::string_view text, std::string& error);
// The file's bytes for `data`.
std::string Serialize(const TerrainData& data);

// Larger files are not read: the document would take several times their size in memory, and
// the largest grid the game plays (64 x 64 x 64, two grids of booleans) takes about 15 MB.
inline constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Reads and parses a file; errors name the file.
std::optional<TerrainData> Read(const std::filesystem::path& path, std::string& error);
// Writes atomically (a failed write leaves any old file as it was); errors name the file.
// Text holding a character XML 1.0 does not allow is refused, nothing written.
bool Write(const std::filesystem::path& path, const TerrainData& data, std::string& error);

// Why `text` (UTF-8) cannot be XML 1.0 character data, or nullopt when it can.
std::optional<std::string> ForbiddenCharacter(std::string_view text);

// A float as the serialiser writes it: the shortest digits that read back to the same value,
// fixed notation for decimal exponents from -5 to the digit count (at least 9), otherwise
// "d.dddE+XX"; "NaN", "INF" and "-INF" for the special values.
std::string FormatFloat(float value);

}  // namespace TerrainFile
