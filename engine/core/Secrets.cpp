#include "engine/core/Secrets.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view kMask = "***";

struct SecretKeys {
    std::shared_mutex mutex;
    std::vector<std::string> names{"password", "accessToken", "refreshToken"};
};

SecretKeys& Keys() {
    static SecretKeys* keys = new SecretKeys;  // never destroyed: logging may run at exit
    return *keys;
}

bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsSecretKey(std::string_view word, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return EqualsIgnoreCase(word, name); });
}

// Quote styles a key or value may be wrapped in: plain double quotes, single quotes, and
// double quotes escaped once (JSON that was itself logged as a JSON string).
enum class Quote { None, Double, Single, EscapedDouble };

Quote QuoteAt(std::string_view text, size_t pos) {
    if (pos >= text.size()) return Quote::None;
    if (text[pos] == '"') return Quote::Double;
    if (text[pos] == '\'') return Quote::Single;
    if (text[pos] == '\\' && pos + 1 < text.size() && text[pos + 1] == '"') return Quote::EscapedDouble;
    return Quote::None;
}

size_t QuoteLength(Quote q) { return q == Quote::EscapedDouble ? 2 : (q == Quote::None ? 0 : 1); }

// The quote that ends a key: the same style as the one before it.
bool ClosingKeyQuote(std::string_view text, size_t keyStart, size_t keyEnd, size_t& after) {
    Quote q = Quote::None;
    if (keyStart >= 2 && text[keyStart - 1] == '"' && text[keyStart - 2] == '\\') {
        q = Quote::EscapedDouble;
    } else if (keyStart >= 1 && (text[keyStart - 1] == '"' || text[keyStart - 1] == '\'')) {
        q = text[keyStart - 1] == '"' ? Quote::Double : Quote::Single;
    }
    if (q == Quote::None || QuoteAt(text, keyEnd) != q) return false;
    after = keyEnd + QuoteLength(q);
    return true;
}

// Finds the end of a quoted value whose content starts at `pos`. Returns npos when unterminated.
size_t FindClosingQuote(std::string_view text, size_t pos, Quote q) {
    const char quoteChar = q == Quote::Single ? '\'' : '"';
    for (size_t i = pos; i < text.size(); ++i) {
        if (text[i] != quoteChar) continue;
        size_t backslashes = 0;
        while (i - backslashes > pos && text[i - backslashes - 1] == '\\') ++backslashes;
        // Unescaped text: a quote preceded by an even run of backslashes ends the value.
        // Escaped once: the closing \" has one backslash; an escaped quote inside is \\\" (3),
        // an escaped backslash before the end is \\\\\" (5), so the run is 1 modulo 4.
        const bool closes = q == Quote::EscapedDouble ? backslashes % 4 == 1 : backslashes % 2 == 0;
        if (closes) return q == Quote::EscapedDouble ? i - 1 : i;
    }
    return std::string_view::npos;
}

bool EndsBareValue(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '&':
        case ',':
        case ';':
        case '"':
        case '\'':
        case ')':
        case ']':
        case '}':
        case '\\':
            return true;
        default:
            return false;
    }
}

struct ValueSpan {
    size_t begin = 0;  // first byte to replace
    size_t end = 0;    // one past the last byte to replace
};

ValueSpan BareValue(std::string_view text, size_t pos) {
    auto wordEnd = [&](size_t from) {
        while (from < text.size() && !EndsBareValue(text[from])) ++from;
        return from;
    };
    ValueSpan span{pos, wordEnd(pos)};
    // "Bearer xyz" / "Basic xyz": the scheme is not the secret, the word after it is.
    const std::string_view word = text.substr(span.begin, span.end - span.begin);
    if ((EqualsIgnoreCase(word, "Bearer") || EqualsIgnoreCase(word, "Basic")) && span.end + 1 < text.size() &&
        text[span.end] == ' ' && !EndsBareValue(text[span.end + 1])) {
        span.begin = span.end + 1;
        span.end = wordEnd(span.begin);
    }
    return span;
}

// Given a secret key ending at `keyEnd` (after its closing quote, if any), finds the value
// to hide. Returns false when no separator and value follow the key.
bool FindValue(std::string_view text, size_t keyEnd, ValueSpan& span) {
    size_t pos = keyEnd;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size() || (text[pos] != ':' && text[pos] != '=')) return false;
    ++pos;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size()) return false;

    const Quote q = QuoteAt(text, pos);
    if (q != Quote::None) {
        const size_t begin = pos + QuoteLength(q);
        const size_t close = FindClosingQuote(text, begin, q);
        // An unterminated value runs to the end of the text: hiding too much beats leaking.
        span = {begin, close == std::string_view::npos ? text.size() : close};
        return span.end > span.begin;
    }
    span = BareValue(text, pos);
    if (span.end == span.begin || text.substr(span.begin, span.end - span.begin) == "null") return false;
    return true;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
    SecretKeys& keys = Keys();
    std::shared_lock lock(keys.mutex);

    std::string out;
    out.reserve(text.size());
    size_t copied = 0;  // text before this offset is already in `out`
    size_t i = 0;
    while (i < text.size()) {
        if (!IsIdentChar(text[i])) {
            ++i;
            continue;
        }
        // Whole words only: scan the identifier and compare it against the keys.
        const size_t wordStart = i;
        while (i < text.size() && IsIdentChar(text[i])) ++i;
        const std::string_view word = text.substr(wordStart, i - wordStart);
        if (!IsSecretKey(word, keys.names)) continue;

        size_t keyEnd = i;
        ClosingKeyQuote(text, wordStart, i, keyEnd);
        ValueSpan span;
        if (!FindValue(text, keyEnd, span)) continue;

        out.append(text.substr(copied, span.begin - copied));
        out.append(kMask);
        copied = span.end;
        i = span.end;
    }
    out.append(text.substr(copied));
    return out;
}

void RegisterSecretKey(std::string_view name) {
    if (name.empty()) return;
    SecretKeys& keys = Keys();
    std::unique_lock lock(keys.mutex);
    if (!IsSecretKey(name, keys.names)) keys.names.emplace_back(name);
}

std::string MaskToken(std::string_view token) {
    constexpr size_t kShown = 4;
    constexpr size_t kMinLengthToShow = 12;  // shorter tokens would give away too much
    if (token.size() < kMinLengthToShow) return std::string(kMask);
    return std::string(token.substr(0, kShown)) + "\xE2\x80\xA6";  // UTF-8 ellipsis
}

}  // namespace engine
