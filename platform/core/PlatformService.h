#pragma once
// What the service decides for each of its seven calls, apart from HTTP: a call takes the
// parsed JSON body and gives the result code and the answer's members. The HTTP front
// (HttpFront) parses, checks the API key and writes the answers; the pages use the account
// operations at the end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Crypto.h"
#include "platform/core/Outbox.h"
#include "platform/core/Store.h"

namespace devplatform {

using Clock = std::function<std::int64_t()>;  // seconds since the epoch
std::int64_t SystemNow();

struct ServiceOptions {
    std::string publicUrl;  // base of the addresses in answers, e.g. "http://127.0.0.1:8475"
    std::int64_t accessTokenSeconds = std::int64_t{24} * 3600;
    std::int64_t refreshTokenSeconds = std::int64_t{30} * 24 * 3600;
    std::int64_t resetTokenSeconds = 3600;
    LockoutPolicy lockout;
};

// One answer: "code", then "data" when set, then any extra members (such as "error").
struct Answer {
    int code = 0;
    nlohmann::json data;  // null = no "data" member
    nlohmann::json extra = nlohmann::json::object();
    nlohmann::json ToJson() const;
};

class PlatformService {
public:
    PlatformService(Store& store, const PasswordHasher& hasher, Outbox& outbox, ServiceOptions options,
                    Clock clock = SystemNow);

    Answer Login(const nlohmann::json& body);
    Answer GetProfile(const nlohmann::json& body);
    Answer RegisterGame(const nlohmann::json& body);
    Answer Event(const nlohmann::json& body);
    Answer RefreshToken(const nlohmann::json& body);
    Answer GetAd(const nlohmann::json& body);
    Answer SendCertificateEmail(const nlohmann::json& body);

    // Accounts, for the command line and the pages.
    struct NewAccountRequest {
        std::string email, password, firstName, lastName, zipCode;
    };
    enum class CreateOutcome { Created, EmailTaken, InvalidEmail, InvalidPassword, InvalidName };
    struct Created {
        CreateOutcome outcome;
        std::string reason;  // for the invalid outcomes
        std::string trid;
    };
    Created CreateAccount(const NewAccountRequest& request);
    // The account signed in with this access token (unexpired), if any.
    std::optional<Account> AccountForAccessToken(const std::string& accessToken);
    // Writes a reset mail to the outbox when the address has an account; says nothing either way.
    void ForgotPassword(const std::string& email);
    // Sets the password of the reset token's account; the reason when it cannot.
    std::optional<std::string> ResetPassword(const std::string& resetToken, const std::string& newPassword);

    // Sets the base of the addresses in answers; only before serving starts.
    void SetPublicUrl(std::string url) { options_.publicUrl = std::move(url); }
    // An address on the service for a path such as "/pictures/badges/goldBadge.png".
    std::string PublicUrl(const std::string& path) const;
    // A badge's entry as the event answer carries it.
    nlohmann::json BadgeEntry(const std::string& game, const std::string& tag) const;

    Store& store() { return store_; }
    const ServiceOptions& options() const { return options_; }
    std::int64_t Now() const { return clock_(); }

private:
    Answer IssueTokens(const Account& account, int code);

    Store& store_;
    const PasswordHasher& hasher_;
    Outbox& outbox_;
    ServiceOptions options_;
    Clock clock_;
};

}  // namespace devplatform
