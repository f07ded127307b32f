#pragma once
// Reading JSON text from outside (files, cache lines, service answers) safely:
// - nesting is bounded, so code that walks, copies or prints the value recursively cannot
//   run out of stack on a hostile document;
// - the reason a text did not read never quotes the text: the parser's own message quotes
//   the last token read, which in a settings file, a preference file, a cache line or a
//   service answer may be a key, a token or a password.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of arrays and objects accepted from outside.
inline constexpr int kMaxJsonDepth = 256;

// "not valid JSON (syntax error at byte 42)" or "unexpected JSON content (error 302)".
std::string DescribeJsonError(const nlohmann::json::exception& error);

// Deepest nesting of arrays and objects in `text` (strings skipped); stops counting past `limit`.
int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// Parses `text`; on failure returns a discarded value (is_discarded()) and, when asked, says
// why in words that quote nothing of the text.
nlohmann::json ParseJson(std::string_view text, std::string* problem = nullptr, int maxDepth = kMaxJsonDepth);
nlohmann::ordered_json ParseOrderedJson(std::string_view text, std::string* problem = nullptr,
                                        int maxDepth = kMaxJsonDepth);

}  // namespace engine
