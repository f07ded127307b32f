#pragma once
// Makes JSON text from or for the service fit for the log. The engine's log masks secrets in
// every line as well; this pass reads the JSON itself, so escaped quotes or backslashes in a
// value cannot make the masking lose its place.

#include <string>
#include <string_view>

namespace Orvane::Net {

// Returns `text` with the values of secret members ("password", "accessToken",
// "refreshToken") and of personal ones (the profile's e-mail, names and zip code; a geocoding
// answer's address parts and coordinates) replaced by "***", at any depth. Text that is not
// JSON (or nests too deeply to read) is not shown at all, only its size: it cannot be masked
// member by member. Long results are cut to kMaxLoggedJson characters.
std::string MaskJsonForLog(std::string_view text);

inline constexpr std::size_t kMaxLoggedJson = 2000;

}  // namespace Orvane::Net
