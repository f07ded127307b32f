/*
 * Answers the platform's calls: sign-in, token refresh, profile, game registration, events, ads
 * and certificate mails, plus account creation and password reset. Each JSON call runs inside
 * Guarded, reads its members through BodyFields, resolves the player where one is needed, then
 * works on the store and returns an Answer with a result code. The account functions at the end
 * take plain values and are not wrapped, so a storage exception there reaches their caller. Tokens
 * are handed to the store only as hashes; the plain text goes out once, in an answer or a mailed
 * link.
 */
#include "platform/core/PlatformService.h"

#include <chrono>

#include "platform/core/Catalogue.h"
#include "platform/core/Log.h"
#include "platform/core/ResultCodes.h"
#include "platform/core/Validation.h"

namespace devplatform {

using nlohmann::json;

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `data` is left out when null, but an empty array is kept. Members of `extra` land beside `code`
// at the top level and are written last, so one named "code" or "data" would replace the original.
json Answer::ToJson() const {
    json out = json::object();
    out["code"] = code;
    if (!data.is_null()) out["data"] = data;
    for (const auto& [key, value] : extra.items()) out[key] = value;
    return out;
}

namespace {

// Limits for one event call: events in the array, members in one event's data, and bytes in a
// string value.
constexpr std::size_t kMaxEvents = 50;
constexpr std::size_t kMaxEventMembers = 16;
constexpr std::size_t kMaxEventText = 256;

Answer Fail(int code, std::string reason) {
    Answer answer{code, nullptr, json::object()};
    answer.extra["error"] = std::move(reason);
    return answer;
}

// The answer for a body whose members did not check out.
Answer Rejected(const BodyFields& fields, int missingCode, int invalidCode) {
    // Any problem other than Missing counts as invalid. Callers whose call has one code for both
    // cases pass it twice.
    return Fail(fields.problem() == BodyFields::Problem::Missing ? missingCode : invalidCode, fields.reason());
}

// Runs a call; a failing store becomes the call's database error, logged with its context.
template <typename Call>
Answer Guarded(const char* what, int databaseCode, Call&& call) {
    // Exception text goes to the log only; the client gets a fixed sentence. Both handlers use the
    // database code, so an unexpected failure that is not the store's looks the same to the
    // client.
    try {
        return call();
    } catch (const StoreError& error) {
        log::Error(std::string(what) + ": storage failed: " + error.what());
        return Fail(databaseCode, "the service's storage failed; try again");
    } catch (const std::exception& error) {
        log::Error(std::string(what) + ": " + error.what());
        return Fail(databaseCode, "the service failed; try again");
    }
}

// Arrays and objects are refused, which keeps event data one level deep. The string limit counts
// bytes, not characters.
bool IsScalar(const json& value) {
    return value.is_boolean() || value.is_number() || value.is_null() ||
           (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxEventText);
}

}  // namespace

PlatformService::PlatformService(Store& store, const PasswordHasher& hasher, Outbox& outbox, ServiceOptions options,
                                 Clock clock)
    : store_(store), hasher_(hasher), outbox_(outbox), options_(std::move(options)), clock_(std::move(clock)) {}

std::string PlatformService::PublicUrl(const std::string& path) const {
    // rfind with position 0 is a prefix test. Absolute addresses pass unchanged; anything else is
    // appended to the public address as it stands, so it must bring its own leading slash.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    return options_.publicUrl + path;
}

json PlatformService::BadgeEntry(const std::string& game, const std::string& tag) const {
    const BadgeInfo* badge = FindBadge(game, tag);
    // A tag that the catalogue does not know for this game gives JSON null rather than an error.
    if (!badge) return json();
    return json{{"tag", tag},
                {"badge",
                 {{"title", badge->title},
                  {"description", badge->description},
                  {"title_sp", badge->title_sp},
                  {"description_sp", badge->description_sp},
                  {"image", PublicUrl(std::string("/pictures/") + badge->picture)}}}};
}

// ---- sign-in and tokens ---------------------------------------------------------------------

Answer PlatformService::IssueTokens(const Account& account, int code) {
    // The clock is read once, so the session's start and both expiry times are measured from the
    // same moment.
    const std::int64_t now = Now();
    const std::string access = NewToken(), refresh = NewToken();
    TokenHashes hashes{TokenHash(access), now + options_.accessTokenSeconds, TokenHash(refresh),
                       now + options_.refreshTokenSeconds};
    // The session is stored before the answer is built, so if the store throws, no tokens are
    // handed out.
    store_.CreateSession(account.id, hashes, now);
    return Answer{code,
                  json{{"accessToken", access},
                       {"expireDate", IsoTime(hashes.accessExpires)},
                       {"refreshToken", refresh},
                       {"refreshTokenExpireDate", IsoTime(hashes.refreshExpires)}},
                  json::object()};
}

Answer PlatformService::Login(const json& body) {
    return Guarded("sign-in", codes::kLoginDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto email = fields.String("email", kMaxEmail);
        const auto password = fields.String("password", kMaxPassword);
        // The optionals above may be empty, so they must not be dereferenced before this check has
        // passed.
        if (!fields.ok()) return Rejected(fields, codes::kLoginMissing, codes::kLoginMissing);

        // Accounts are created under the normalised address, so the lookup has to use the same
        // form.
        const std::string normalised = NormaliseEmail(*email);
        if (!IsValidEmail(normalised)) return Fail(codes::kLoginInvalidEmail, "not an e-mail address");
        const auto account = store_.FindAccountByEmail(normalised);
        if (!account) return Fail(codes::kLoginInvalidEmail, "no account has this e-mail address");

        const std::int64_t now = Now();
        // retryAfter is the number of seconds left: with now at 1000 and the lock ending at 1900,
        // the client is told 900.
        auto lockedOut = [&](std::int64_t until) {
            Answer answer = Fail(codes::kLoginLockedOut, "too many wrong passwords; try again later");
            answer.extra["retryAfter"] = until - now;
            return answer;
        };
        // While locked, the password is not checked at all: guessing gains nothing and costs no hashing.
        if (account->lockedUntil > now) return lockedOut(account->lockedUntil);
        if (!hasher_.Verify(account->passwordHash, *password)) {
            // The store counts the failure and returns the end of the lock. A time after now means
            // the account is locked as of this attempt, so the client hears that at once instead
            // of "wrong password".
            const std::int64_t until = store_.RecordFailedSignIn(account->id, now, options_.lockout);
            if (until > now) {
                log::Info("sign-in: account " + account->trid + " locked for " + std::to_string(until - now) + " s");
                return lockedOut(until);
            }
            return Fail(codes::kLoginInvalidPassword, "wrong password");
        }
        // Skips the write when there is nothing to clear. A lock that has run out still leaves
        // lockedUntil non-zero, so it is reset here as well.
        if (account->failedSignIns != 0 || account->lockedUntil != 0) store_.ClearFailedSignIns(account->id);
        return IssueTokens(*account, codes::kLoginOk);
    });
}

Answer PlatformService::RefreshToken(const json& body) {
    return Guarded("token refresh", codes::kRefreshDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto access = fields.String("accessToken", kMaxToken);
        const auto refresh = fields.String("refreshToken", kMaxToken);
        if (!fields.ok()) return Rejected(fields, codes::kRefreshMissing, codes::kRefreshMissing);

        const std::int64_t now = Now();
        // The new pair is made before the old one is checked, because RotateTokens gets the old
        // and the new hashes in one call. If it refuses, the new tokens are simply dropped.
        const std::string nextAccess = NewToken(), nextRefresh = NewToken();
        TokenHashes next{TokenHash(nextAccess), now + options_.accessTokenSeconds, TokenHash(nextRefresh),
                         now + options_.refreshTokenSeconds};
        // Only Rotated leaves the switch; the other outcomes return, so the new tokens are never
        // sent after a refusal.
        switch (store_.RotateTokens(TokenHash(*access), TokenHash(*refresh), next, now)) {
            case RotateOutcome::InvalidAccessToken:
                return Fail(codes::kRefreshInvalidAccessToken, "unknown access token");
            case RotateOutcome::InvalidRefreshToken:
                return Fail(codes::kRefreshInvalidRefreshToken, "the refresh token is unknown, expired or used up");
            case RotateOutcome::Rotated:
                break;
        }
        return Answer{codes::kRefreshOk,
                      json{{"accessToken", nextAccess},
                           {"expireDate", IsoTime(next.accessExpires)},
                           {"refreshToken", nextRefresh},
                           {"refreshTokenExpireDate", IsoTime(next.refreshExpires)}},
                      json::object()};
    });
}

std::optional<Account> PlatformService::AccountForAccessToken(const std::string& accessToken) {
    // Empty or overlong tokens are treated like unknown ones, without hashing them or asking the
    // store.
    if (accessToken.empty() || accessToken.size() > kMaxToken) return std::nullopt;
    return store_.AccountForAccessToken(TokenHash(accessToken), Now());
}

// ---- profile and games ----------------------------------------------------------------------

Answer PlatformService::GetProfile(const json& body) {
    return Guarded("profile", codes::kProfileDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto access = fields.String("accessToken", kMaxToken);
        if (!fields.ok()) return Rejected(fields, codes::kProfileMissing, codes::kProfileMissing);
        // One answer covers unknown and expired tokens, since the lookup gives no account in
        // either case.
        const auto account = AccountForAccessToken(*access);
        if (!account) return Fail(codes::kProfileInvalidToken, "the access token is unknown or expired");
        return Answer{codes::kProfileOk,
                      json{{"email", account->email},
                           {"firstName", account->firstName},
                           {"lastName", account->lastName},
                           {"zipCode", account->zipCode},
                           {"trid", account->trid}},
                      json::object()};
    });
}

Answer PlatformService::RegisterGame(const json& body) {
    return Guarded("game registration", codes::kRegisterDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto access = fields.String("accessToken", kMaxToken);
        const auto game = fields.String("game", kMaxId);
        if (!fields.ok()) return Rejected(fields, codes::kRegisterMissing, codes::kRegisterMissing);
        const auto account = AccountForAccessToken(*access);
        if (!account) return Fail(codes::kRegisterInvalidToken, "the access token is unknown or expired");
        // The game is looked up only after the token has been accepted, so a call with a bad token
        // learns nothing about which games exist.
        if (!store_.FindGame(*game)) return Fail(codes::kRegisterGameNotFound, "no such game");
        const bool first = store_.RegisterGame(account->id, *game, Now());
        // Registering again is not treated as a failure: it gets its own code and carries no error
        // text.
        return Answer{first ? codes::kRegisterOk : codes::kRegisterAlready, nullptr, json::object()};
    });
}

// ---- events ---------------------------------------------------------------------------------

Answer PlatformService::Event(const json& body) {
    return Guarded("event", codes::kEventDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto access = fields.String("accessToken", kMaxToken);
        const auto game = fields.String("game", kMaxId);
        const json* events = fields.Member("events");
        // Recorded in `fields` like the other problems, so the single check below handles it. If
        // it is the only problem, the client gets the invalid arguments code, not the missing one.
        if (events && !events->is_array()) fields.Fail(BodyFields::Problem::Invalid, "\"events\" must be an array");
        if (!fields.ok()) return Rejected(fields, codes::kEventMissing, codes::kEventInvalidArguments);

        const auto account = AccountForAccessToken(*access);
        if (!account) return Fail(codes::kEventInvalidToken, "the access token is unknown or expired");
        if (!store_.FindGame(*game)) return Fail(codes::kEventNoSchemas, "no event schemas for this game");
        if (!store_.IsRegistered(account->id, *game)) return Fail(codes::kEventNotRegistered, "game not registered");

        // The loop below only checks and collects; nothing is stored until every event has passed.
        // One bad event therefore rejects the whole batch, and the client can send it again in
        // full.
        if (events->empty() || events->size() > kMaxEvents)
            return Fail(codes::kEventInvalidEvents, "between 1 and " + std::to_string(kMaxEvents) + " events, please");
        std::vector<GameEvent> stored;
        std::vector<std::string> completed;
        for (const json& event : *events) {
            // For an event that is not an object, end() stands for "not found", so the tests below
            // cover a wrong type and an absent member alike.
            const auto name = event.is_object() ? event.find("event") : event.end();
            const auto data = event.is_object() ? event.find("data") : event.end();
            if (name == event.end() || !name->is_string() || !IsIdentifier(name->get_ref<const std::string&>()))
                return Fail(codes::kEventInvalidEvents, "every event needs an \"event\" name of letters and digits");
            const std::string& eventName = name->get_ref<const std::string&>();
            // An empty object is accepted; only a missing, non-object or oversized `data` is
            // refused.
            if (data == event.end() || !data->is_object() || data->size() > kMaxEventMembers)
                return Fail(codes::kEventInvalidEvents, "event " + eventName +
                                                            ": \"data\" must be an object of at most " +
                                                            std::to_string(kMaxEventMembers) + " members");
            for (const auto& [key, value] : data->items())
                if (!IsIdentifier(key) || !IsScalar(value))
                    return Fail(codes::kEventInvalidEvents,
                                "event " + eventName + ": data members must be plain values under plain names");

            // Badge events follow their schema: "<tag>Change" with the boolean "<tag>Completed".
            const std::string suffix = "BadgeChange";
            // The name must be longer than the suffix, so a bare "BadgeChange" has no tag and is
            // stored as an ordinary event.
            if (eventName.size() > suffix.size() && eventName.ends_with(suffix)) {
                // Only "Change" is cut off: "goldBadgeChange" gives the tag "goldBadge", and its
                // flag is then "goldBadgeCompleted".
                const std::string tag = eventName.substr(0, eventName.size() - std::string("Change").size());
                if (!FindBadge(*game, tag))
                    return Fail(codes::kEventInvalidEvents, "no badge " + tag + " in this game");
                const std::string member = tag + "Completed";
                const auto flag = data->find(member);
                if (flag == data->end() || !flag->is_boolean())
                    return Fail(
                        codes::kEventInvalidEvents,
                        std::string("event ").append(eventName).append(" needs a true or false ").append(member));
                // A false flag is still stored as an event but completes nothing. Two events for
                // one badge put its tag in the list twice.
                if (flag->get<bool>()) completed.push_back(tag);
            }
            stored.push_back(GameEvent{eventName, data->dump()});
        }

        json awards = json::array();
        // The answer lists the tags RecordEvents returns, not the `completed` list itself. With
        // none, `data` is an empty array.
        for (const std::string& tag : store_.RecordEvents(account->id, *game, stored, completed, Now()))
            awards.push_back(BadgeEntry(*game, tag));
        return Answer{codes::kEventOk, awards, json::object()};
    });
}

// ---- ads and certificates -------------------------------------------------------------------

Answer PlatformService::GetAd(const json& body) {
    return Guarded("ad", codes::kAdDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto game = fields.String("game", kMaxId);
        const auto adid = fields.String("adid", kMaxId);
        const auto zip = fields.String("zip", kMaxZip);
        if (!fields.ok()) return Rejected(fields, codes::kAdMissing, codes::kAdMissing);
        // This call takes no access token; a known game, an ad id and a zip code are enough.
        if (!store_.FindGame(*game)) return Fail(codes::kAdGameNotFound, "no such game");
        const auto ad = store_.FindAd(*adid, *zip);
        if (!ad) return Fail(codes::kAdNotFound, "no ad with this id");
        // The three addresses may be stored as paths or as full links; PublicUrl makes paths
        // absolute so a game client can open them directly.
        return Answer{codes::kAdOk,
                      json{{"adid", ad->adid},
                           {"Text", ad->text},
                           {"SponsorURL", PublicUrl(ad->sponsorUrl)},
                           {"URL", PublicUrl(ad->pictureUrl)},
                           {"URL2", PublicUrl(ad->picture2Url)},
                           {"sponsor", ad->sponsor}},
                      json::object()};
    });
}

Answer PlatformService::SendCertificateEmail(const json& body) {
    return Guarded("certificate e-mail", codes::kCertificateDatabase, [&]() -> Answer {
        BodyFields fields(body);
        const auto email = fields.String("email", kMaxEmail);
        const auto firstName = fields.String("firstName", kMaxName);
        const auto trid = fields.String("trid", kMaxId);
        const auto gameId = fields.String("gameID", kMaxId);
        if (!fields.ok()) return Rejected(fields, codes::kCertificateMissing, codes::kCertificateMissing);

        // Only to the player's own address: the e-mail must be the one of the account with this id.
        const auto account = store_.FindAccountByTrid(*trid);
        // An unknown player id and a wrong address get the same answer, so the caller cannot tell
        // which of them failed.
        if (!account || account->email != NormaliseEmail(*email))
            return Fail(codes::kCertificateUnknownPlayer, "no player with this id and e-mail address");
        std::vector<Game> games;
        // "all" is a reserved word here and is tested before the lookup, so a game with that id
        // could not be chosen alone.
        if (*gameId == "all") {
            games = store_.Games();
        } else if (auto game = store_.FindGame(*gameId)) {
            games.push_back(*game);
        } else {
            return Fail(codes::kCertificateGameNotFound, "no such game");
        }

        std::string text = "Dear " + account->firstName + ",\n\nThis certifies that " + account->firstName + " " +
                           account->lastName + " (player " + account->trid + ") has earned on the Tessvale platform:\n";
        // Counts over all chosen games. A game without badges still gets its heading, and the "no
        // badges yet" line appears only when the total is zero.
        int earned = 0;
        for (const Game& game : games) {
            text += "\n" + game.name + "\n";
            for (const AwardedBadge& badge : store_.AwardedBadges(account->id, game.id)) {
                const BadgeInfo* info = FindBadge(game.id, badge.tag);
                // A badge that was awarded but is not in the catalogue is listed under its raw tag
                // instead of being dropped.
                text += "  - " + std::string(info ? info->title : badge.tag.c_str()) + " (" + IsoTime(badge.awardedAt) +
                        ")\n";
                ++earned;
            }
        }
        if (earned == 0) text += "\nNo badges yet: keep playing!\n";
        text += "\nWell done.\nThe Tessvale platform\n";
        // This inner handler gives a failed write its own code; without it, Guarded would report a
        // database error.
        try {
            const auto file =
                outbox_.Write(Mail{account->email, "Your Tessvale certificate", text}, "certificate", Now());
            // The log names the player id and the file, not the e-mail address.
            log::Info("certificate e-mail for player " + account->trid + " written to " + file.filename().string());
        } catch (const std::runtime_error& error) {
            log::Error(std::string("certificate e-mail: ") + error.what());
            return Fail(codes::kCertificateNotWritten, "the e-mail could not be written");
        }
        return Answer{codes::kCertificateOk, nullptr, json::object()};
    });
}

// ---- accounts -------------------------------------------------------------------------------

PlatformService::Created PlatformService::CreateAccount(const NewAccountRequest& request) {
    // The checks come before the password is hashed, so refused input costs no hashing. The first
    // problem found decides the outcome, and the player id is filled in only on success.
    const std::string email = NormaliseEmail(request.email);
    if (!IsValidEmail(email)) return {CreateOutcome::InvalidEmail, "not an e-mail address", ""};
    if (auto problem = PasswordProblem(request.password)) return {CreateOutcome::InvalidPassword, *problem, ""};
    if (!IsPlainText(request.firstName, kMaxName) || !IsPlainText(request.lastName, kMaxName) ||
        !IsPlainText(request.zipCode, kMaxZip))
        return {CreateOutcome::InvalidName, "names and zip code: plain text, at most 100 characters", ""};
    const std::string trid = "tr" + RandomHex(8);
    const NewAccount account{
        trid, email, request.firstName, request.lastName, request.zipCode, hasher_.Hash(request.password)};
    // The store itself decides whether the address is free. There is no separate lookup first,
    // which would leave a gap for two sign-ups with the same address.
    if (!store_.CreateAccount(account, Now())) return {CreateOutcome::EmailTaken, "this address has an account", ""};
    return {CreateOutcome::Created, "", trid};
}

void PlatformService::ForgotPassword(const std::string& email) {
    const auto account = store_.FindAccountByEmail(NormaliseEmail(email));
    // An unknown address ends quietly. The function returns nothing, so a page built on it cannot
    // show whether the account exists.
    if (!account) return;
    const std::string token = NewToken();
    // The hash is stored before the mail is written, so the link already works when the message
    // goes out.
    store_.AddResetToken(account->id, TokenHash(token), Now() + options_.resetTokenSeconds);
    const std::string link = PublicUrl("/reset-password?token=" + token);
    outbox_.Write(
        Mail{account->email, "Reset your Tessvale password",
             "Hello " + account->firstName + ",\n\nTo choose a new password, open this link within the hour:\n\n" +
                 link + "\n\nIf you did not ask for this, ignore this message.\n"},
        "password-reset", Now());
}

std::optional<std::string> PlatformService::ResetPassword(const std::string& resetToken,
                                                          const std::string& newPassword) {
    // Returns the problem to show, or nullopt on success. The password is checked before the token
    // is used, so a refused password does not spend the reset link.
    if (auto problem = PasswordProblem(newPassword)) return problem;
    if (resetToken.empty() || resetToken.size() > kMaxToken) return "this reset link is not valid";
    // The store compares hashes, so the token from the link is hashed the same way ForgotPassword
    // did. No account back means the link can no longer be used.
    const auto account = store_.UseResetToken(TokenHash(resetToken), Now());
    if (!account) return "this reset link is not valid any more";
    store_.SetPassword(*account, hasher_.Hash(newPassword));
    return std::nullopt;
}

}  // namespace devplatform
