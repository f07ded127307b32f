#pragma once
// The terrain file's scalar values read from an element's text, shared by its two readers.
// Leading and trailing XML whitespace is ignored and a leading '+' allowed; anything else that
// is not a whole value of the type is refused.

#include <cstdint>
#include <string_view>

namespace TerrainFile {

std::string_view TrimXmlSpace(std::string_view text);

// 32-bit decimal integer.
bool ParseIntText(std::string_view text, int32_t& out);
// Decimal float, or "INF", "-INF", "NaN" as written (no other spellings of them).
bool ParseFloatText(std::string_view text, float& out);
// "true", "false", "1" or "0".
bool ParseBoolText(std::string_view text, bool& out);

}  // namespace TerrainFile
