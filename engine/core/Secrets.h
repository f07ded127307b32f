#pragma once

#include <string>
#include <string_view>

namespace engine {

// Replaces the values of secret keys ("password", "accessToken", "refreshToken" and any
// key added with RegisterSecretKey) with "***". Keys match whole words, case-insensitively,
// in the styles our logs contain:
//   JSON            "password":"hunter2"        -> "password":"***"
//   escaped JSON    {\"password\":\"hunter2\"}   -> {\"password\":\"***\"}
//   query / form    password=abc&x=1            -> password=***&x=1
//   header          accessToken: abc            -> accessToken: ***
// Everything else is copied byte for byte. Empty values and JSON null stay as they are.
std::string MaskSecrets(std::string_view text);

// Adds a key whose values MaskSecrets hides from now on. Thread-safe; empty names are ignored.
void RegisterSecretKey(std::string_view name);

// Short form of a token for diagnostics: the first 4 characters and an ellipsis, or just
// "***" when the token is too short to reveal anything.
std::string MaskToken(std::string_view token);

}  // namespace engine
