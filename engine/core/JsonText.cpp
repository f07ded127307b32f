/*
 * Turns outside text into JSON values without throwing on malformed input. Both entry points share
 * one template, which measures nesting, then parses, and turns either failure into a discarded
 * value plus an optional reason.
 */
#include "engine/core/JsonText.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {

std::string DescribeJsonError(const nlohmann::json::exception& error) {
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error))
        return fmt::format("not valid JSON (syntax error at byte {})", parse->byte);
    return fmt::format("unexpected JSON content (error {})", error.id);
}

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // With a limit of 2, "[[[[" returns 3 at the third bracket, enough for Parse to refuse
            // it.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // A stray closer can take this below zero, but the parser rejects such text.
            --depth;
        }
    }
    return deepest;
}

namespace {
template <class Json>
Json Parse(std::string_view text, std::string* problem, int maxDepth) {
    // Must come before parsing, so that a text nested too deep never becomes a value.
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        if (problem) *problem = fmt::format("JSON nested deeper than {} levels", maxDepth);
        return Json(Json::value_t::discarded);
    }
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        if (problem) *problem = DescribeJsonError(error);
        return Json(Json::value_t::discarded);
    }
}
}  // namespace

nlohmann::json ParseJson(std::string_view text, std::string* problem, int maxDepth) {
    return Parse<nlohmann::json>(text, problem, maxDepth);
}

nlohmann::ordered_json ParseOrderedJson(std::string_view text, std::string* problem, int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, problem, maxDepth);
}

}  // namespace engine
