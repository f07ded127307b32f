#pragma once
// Checks of what arrives from outside: the members of a call's JSON body, e-mail addresses,
// names and passwords. Every check reports a short English reason for the answer's "error".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devplatform {

// Longest accepted values.
inline constexpr std::size_t kMaxEmail = 254;
inline constexpr std::size_t kMaxPassword = 1024;
inline constexpr std::size_t kMinPassword = 8;
inline constexpr std::size_t kMaxToken = 128;
inline constexpr std::size_t kMaxId = 64;  // game ids, ad ids, player ids, event names
inline constexpr std::size_t kMaxName = 100;
inline constexpr std::size_t kMaxZip = 16;

// Reads required string members of a body, remembering the first problem.
class BodyFields {
public:
    enum class Problem { None, Missing, Invalid };

    explicit BodyFields(const nlohmann::json& body) : body_(body) {}

    // The member as a string, or nullopt (and a problem) when it is missing, not a string or
    // longer than `maxLength` bytes. A missing member is Missing; the others are Invalid.
    std::optional<std::string> String(const char* name, std::size_t maxLength);
    // The member itself when present, else nullptr and Missing.
    const nlohmann::json* Member(const char* name);
    void Fail(Problem problem, std::string reason);

    Problem problem() const { return problem_; }
    const std::string& reason() const { return reason_; }
    bool ok() const { return problem_ == Problem::None; }

private:
    const nlohmann::json& body_;
    Problem problem_ = Problem::None;
    std::string reason_;
};

// Trimmed and lower-cased (ASCII), as addresses are stored and looked up.
std::string NormaliseEmail(std::string_view email);
// A plausible address: local part, one "@", a dotted domain, no spaces or control characters.
bool IsValidEmail(std::string_view normalisedEmail);
// Printable text of at most `maxLength` bytes without control characters ("" allowed).
bool IsPlainText(std::string_view text, std::size_t maxLength);
// Letters, digits, '_', '-' and '.', 1 to kMaxId characters.
bool IsIdentifier(std::string_view text);
// nullopt when the password is acceptable, else the reason.
std::optional<std::string> PasswordProblem(std::string_view password);

}  // namespace devplatform
