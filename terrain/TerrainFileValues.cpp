/*
 * Turns one element's text into an int, float or bool. Each parser trims the text with
 * TrimXmlSpace and then accepts it only when all that remains forms one value, and the result goes
 * to the caller through `out`.
 */
#include "terrain/TerrainFileValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace TerrainFile {

std::string_view TrimXmlSpace(std::string_view text) {
    constexpr std::string_view ws = " \t\r\n";
    const size_t first = text.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

bool ParseIntText(std::string_view text, int32_t& out) {
    text = TrimXmlSpace(text);
    // std::from_chars does not take a leading '+', so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // For "12.5" the read stops at the '.', so the end check refuses it although `out` already
    // holds 12: use `out` only after true.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloatText(std::string_view text, float& out) {
    text = TrimXmlSpace(text);
    if (text == "INF") {
        out = INFINITY;
        return true;
    }
    if (text == "-INF") {
        out = -INFINITY;
        return true;
    }
    if (text == "NaN") {
        out = NAN;
        return true;
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // std::from_chars itself would accept "inf" and "nan" in any case; "1E+10" has none of these
    // letters and passes.
    const bool letters = text.find_first_of("iInN") != std::string_view::npos;  // no "inf"/"nan" spellings
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && !letters && ec == std::errc() && end == text.data() + text.size();
}

bool ParseBoolText(std::string_view text, bool& out) {
    text = TrimXmlSpace(text);
    if (text == "true" || text == "1") {
        out = true;
    } else if (text == "false" || text == "0") {
        out = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace TerrainFile
