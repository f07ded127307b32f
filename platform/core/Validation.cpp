/*
 * Checks and cleans text that comes from outside. One part reads string members out of a JSON
 * body: an absent member, a wrong type and an excess length all end in the same failure record,
 * which keeps the first problem, so a caller can read several members in a row and test once at
 * the end. The rest are stateless functions over single values. The address check does no trimming
 * itself, so normalise first: a trailing space makes it fail.
 */
#include "platform/core/Validation.h"

#include <algorithm>

namespace devplatform {

std::optional<std::string> BodyFields::String(const char* name, std::size_t maxLength) {
    const nlohmann::json* member = Member(name);
    if (!member) return std::nullopt;
    if (!member->is_string()) {
        Fail(Problem::Invalid, std::string("\"") + name + "\" must be a string");
        return std::nullopt;
    }
    const auto& text = member->get_ref<const std::string&>();
    if (text.size() > maxLength) {
        Fail(Problem::Invalid, std::string("\"") + name + "\" is longer than " + std::to_string(maxLength) + " bytes");
        return std::nullopt;
    }
    return text;
}

const nlohmann::json* BodyFields::Member(const char* name) {
    const auto it = body_.find(name);
    // An explicit null counts as absent, so {"name": null} is reported as Missing, not Invalid.
    // find() also yields end() when the body is not a JSON object.
    if (it == body_.end() || it->is_null()) {
        Fail(Problem::Missing, std::string("\"") + name + "\" is missing");
        return nullptr;
    }
    return &*it;
}

void BodyFields::Fail(Problem problem, std::string reason) {
    if (problem_ != Problem::None) return;  // the first problem is the one reported
    problem_ = problem;
    reason_ = std::move(reason);
}

std::string NormaliseEmail(std::string_view email) {
    const auto first = email.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const auto last = email.find_last_not_of(" \t\r\n");
    std::string out(email.substr(first, last - first + 1));
    // Only A to Z change; bytes above 0x7f pass through, so UTF-8 text stays intact and the locale
    // plays no part.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

bool IsValidEmail(std::string_view email) {
    if (email.size() < 3 || email.size() > kMaxEmail) return false;
    const auto at = email.find('@');
    if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = email.substr(at + 1);
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.find('.') == std::string_view::npos)
        return false;
    return std::none_of(email.begin(), email.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';';
    });
}

bool IsPlainText(std::string_view text, std::size_t maxLength) {
    if (text.size() > maxLength) return false;
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < ' ' || c == 0x7f; });
}

bool IsIdentifier(std::string_view text) {
    if (text.empty() || text.size() > kMaxId) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

std::optional<std::string> PasswordProblem(std::string_view password) {
    if (password.size() < kMinPassword)
        return "the password must have at least " + std::to_string(kMinPassword) + " characters";
    if (password.size() > kMaxPassword)
        return "the password must have at most " + std::to_string(kMaxPassword) + " characters";
    return std::nullopt;
}

}  // namespace devplatform
