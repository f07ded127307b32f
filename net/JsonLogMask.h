#pragma once
// Hides secret values in JSON text before it is logged. The engine's log masks secrets in
// every line as well; this pass reads the JSON itself, so escaped quotes or backslashes in a
// value cannot make the masking lose its place.

#include <string>
#include <string_view>

namespace Orvane::Net {

// When `text` is JSON holding a "password", "accessToken" or "refreshToken" member (at any
// depth) with a non-empty value, returns it re-written with those values as "***"; otherwise
// returns the text as it is.
std::string MaskJsonForLog(std::string_view text);

}  // namespace Orvane::Net
