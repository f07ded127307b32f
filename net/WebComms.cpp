/*
 * Drives the player's session as a chain in which one answer starts the next request. A sign-in
 * answer stores the tokens and is passed to the overlay; a profile answer with code 10600
 * registers the game, and a registration answer with code 10700 or 10705 asks the overlay for its
 * badge event. A token refresh with code 10900 joins the chain at the profile step. Init must have
 * subscribed OnAPICallFinishedCallback before an answer can be noticed, and the stored hashes
 * decide which branch handles it.
 */
#include "net/WebComms.h"
#include "engine/core/JsonText.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "net/APIErrorMessages.h"
#include "net/CurrentTrellan.h"
#include "net/GameIdentifiers.h"
#include "net/GetZipCode.h"
#include "net/JsonLogMask.h"
#include "net/PlatformCallbacks.h"

namespace Orvane::Net {

using engine::Log::Info;
using engine::Log::Warn;
using Json = nlohmann::ordered_json;

std::string WebComms::_game = std::string("orvanegames.") + Kestrava::GameIdentifiers::gameID;

namespace {

// Writes compact JSON; invalid UTF-8, for instance in typed-in text, becomes the replacement
// character, where the default error handler would throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Queues a POST of `body` to `path` with a copy of the default headers; returns the hash.
std::string Post(const std::string& path, std::string body) {
    return AWSWrapper::ApiCall(AWSRequestModel(path, "", WebComms::_headers, std::move(body), "POST", false, ""));
}

// {"accessToken":…,"game":…} followed by member text such as "events":[…].
std::string BodyWithSplicedMembers(const std::string& members) {
    Json head = Json::object();
    head["accessToken"] = WebComms::accessToken;
    head["game"] = WebComms::_game;
    std::string body = Dump(head);
    if (!members.empty()) {
        // The head already holds two members, so a comma can follow at once:
        // {"accessToken":"t","game":"g"} with "events":[1] becomes
        // {"accessToken":"t","game":"g","events":[1]}. The member text is not checked, so the
        // caller must pass valid members without outer braces.
        body.pop_back();  // the closing brace
        body += "," + members + "}";
    }
    return body;
}

// The handlers of the overlay; a missing one is reported rather than crashed on.
PlatformCallbacks* Callbacks(const char* what) {
    PlatformCallbacks* callbacks = PlatformCallbacks::Installed();
    if (!callbacks) Warn("WebComms: no overlay is listening; {} not handed on", what);
    return callbacks;
}

// "code" as an integer (a JSON number or a numeric string); 0 otherwise.
int ReadCode(const nlohmann::json& body) {
    const auto it = body.find("code");
    if (it == body.end()) return 0;
    if (it->is_number_integer()) {
        const auto value = it->get<long long>();
        // A number outside the int range, such as 3000000000, reads as 0 instead of being cut down
        // to some other code.
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? int(value) : 0;
    }
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be digits with an optional minus sign: "10600" gives 10600, while
        // "10600x", " 10600" and "" give 0.
        return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
    }
    return 0;
}

// A member as text: strings as they are, other values in their JSON form, missing as "".
std::string ReadString(const nlohmann::json& object, const char* key) {
    // Callers may pass a "data" member of whatever type the service sent, so an array or null ends
    // here as "".
    if (!object.is_object()) return "";
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void LogCodeMessage(int code) { Warn("{}", APIErrorMessages::GetErrorMessage(code)); }

}  // namespace

// ---- set-up and sign-in state ---------------------------------------------------------

void WebComms::Init() {
    // The request methods that call this can do so every time; without the guard each call would
    // subscribe the handler again and one answer would be processed several times.
    if (initialized) return;
    initialized = true;
    _key = AWSWrapper::EffectiveApiKey();
    // The map's emplace keeps an existing value, so stale headers have to go first or an old
    // x-api-key would survive. _key is read just before because the header copies it.
    _headers.clear();
    _headers.emplace("content-type", "application/json");
    _headers.emplace("x-api-key", _key);
    subscription_ = AWSWrapper::onApiCallFinished.Add(&WebComms::OnAPICallFinishedCallback);
    adHashStringMap.clear();
    APIErrorMessages::Init();
}

// Token 0 means not subscribed, so a call before Init or a second call removes nothing. Sign-in
// tokens, hashes and result codes are left as they are.
void WebComms::UnInit() {
    initialized = false;
    _headers.clear();
    if (subscription_) AWSWrapper::onApiCallFinished.Remove(subscription_);
    subscription_ = 0;
    APIErrorMessages::UnInit();
}

// An access token alone is not enough: the trid in CurrentTrellan must be set too. Expiry times
// play no part, so an expired token still counts as signed in.
bool WebComms::LoggedIn() { return !accessToken.empty() && !CurrentTrellan::trid.empty(); }

// Drops the refresh token as well, which BasicLogout keeps; CurrentTrellan is untouched and the
// ads are not told.
void WebComms::ClearLogin() {
    accessToken.clear();
    refreshToken.clear();
}

// The refresh token stays in place, so a later RequestRefreshToken still has one to send.
void WebComms::BasicLogout() {
    accessToken.clear();
    accessTokenExpireTime.clear();
    CurrentTrellan::ClearTrellan();
    if (auto* callbacks = Callbacks("the ads' sign-out")) callbacks->AdsLogOut();
}

// ---- the calls ------------------------------------------------------------------------

void WebComms::BasicLogin(const std::string& username, const std::string& password) {
    Init();
    Json body = Json::object();
    body["email"] = username;
    body["password"] = password;
    const std::string text = Dump(body);
    engine::Log::Debug("Login Request: {}", MaskJsonForLog(text));
    authHash = Post(loginURL, text);
    loggingIn = true;
}

// Sends whatever access token is stored at this moment, so new tokens have to be stored before the
// call, as the refresh branch of the handler does.
void WebComms::GetProfile() {
    Init();
    Json body = Json::object();
    body["accessToken"] = accessToken;
    const std::string text = Dump(body);
    Info("Get Profile Request: {}", MaskJsonForLog(text));
    profileHash = Post("/trellans/getprofile", text);
}

void WebComms::RegisterGame() {
    Init();
    Json body = Json::object();
    body["accessToken"] = accessToken;
    body["game"] = _game;
    const std::string text = Dump(body);
    Info("Register Request: {}", MaskJsonForLog(text));
    registerHash = Post("/trellans/registergame", text);
}

void WebComms::SendBadgeEvent(const std::string& eventData) {
    Init();
    const std::string text = BodyWithSplicedMembers(eventData);
    Info("Event Request: {}", MaskJsonForLog(text));
    eventHash = Post("/trellans/event", text);
}

// Uses the same path and body layout as SendBadgeEvent but stores its own hash, and that hash
// alone makes the handler ignore the answer instead of passing it to ParseEventReturnData.
void WebComms::SendGameData(const std::string& gameData) {
    Init();
    const std::string text = BodyWithSplicedMembers(gameData);
    Info("Event Request: {}", MaskJsonForLog(text));
    gameDataHash = Post("/trellans/event", text);
}

void WebComms::RequestRefreshToken() {
    Init();
    Json body = Json::object();
    body["accessToken"] = accessToken;
    body["refreshToken"] = refreshToken;
    // Logs a fixed text only, since the body consists of nothing but the two tokens.
    Info("Refresh Request");
    refreshHash = Post("/trellans/refreshtoken", Dump(body));
    loggingIn = true;
}

void WebComms::SendGetAdRequest(const std::string& AdID) {
    Init();
    std::string zip;
    // A signed-in player's zip code comes from the profile, otherwise from the location lookup;
    // "-1" is sent when no lookup component exists.
    if (LoggedIn())
        zip = CurrentTrellan::GetZipCode();
    else
        zip = GetZipCode::instance ? GetZipCode::instance->zipCodeFromLocationServices : std::string("-1");
    Json body = Json::object();
    body["game"] = _game;
    body["adid"] = AdID;
    body["zip"] = zip;
    const std::string text = Dump(body);
    Info("Ad Request: {}", MaskJsonForLog(text));
    // Several ads can be awaited at once, so the hash is appended instead of replacing the
    // previous one.
    adHashStringMap.push_back(Post("/trellans/getad", text));
}

namespace {
std::string CertificateBody(const std::string& email, const std::string& firstName, const std::string& trid,
                            const std::string& gameID) {
    Json body = Json::object();
    body["email"] = email;
    body["firstName"] = firstName;
    body["trid"] = trid;
    body["gameID"] = gameID;
    return Dump(body);
}
}  // namespace

void WebComms::SendCertificateEmail(const std::string& email, const std::string& firstName, const std::string& trid) {
    Info("Email Certificate Request");
    // SendCertificateEmailAll stores its hash in the same field, so whichever of the two is sent
    // last is the one whose answer is recognised.
    certificateHash = Post("/trellans/sendcertificateemail", CertificateBody(email, firstName, trid, "all"));
}

void WebComms::SendCertificateEmailAll(const std::string& email, const std::string& firstName,
                                       const std::string& trid) {
    Info("Email Certificate Request");
    certificateHash = Post("/trellans/sendcertificateemail", CertificateBody(email, firstName, trid, _game));
}

// ---- the answers ----------------------------------------------------------------------

void WebComms::OnAPICallFinishedCallback(const AWSResponseModel& response) {
    const int statusCode = response.GetStatusCode();
    nlohmann::json body = engine::ParseJson(response.apiResponse);
    // Unreadable text, or JSON that is not an object, becomes an empty object. ReadCode then
    // yields 0 and the lookups of "data" below stay valid.
    if (body.is_discarded() || !body.is_object()) body = nlohmann::json::object();
    const int code = ReadCode(body);
    const std::string& hash = response.apiHash;
    // The answer may carry the player's profile: debug only, personal members masked.
    engine::Log::Debug("OnAPICallFinishedCallback for: {}  SC: {} result: {}", hash, statusCode,
                       MaskJsonForLog(response.apiResponse));

    // Only 200 counts as success; even 201 or 204 takes the failure path.
    const bool failed = statusCode != 200;
    const bool timeout = response.isTimeout;
    // A call that was never made has an empty hash, which must not match an answer whose own hash
    // is empty.
    auto matches = [&](const std::string& stored) { return !stored.empty() && stored == hash; };

    if (matches(authHash)) {
        if (failed) {
            Warn("Error for Login: {}", statusCode);
        } else {
            // If "data" is missing, ReadString returns "" for each field, so this answer empties
            // the stored tokens. That happens whatever the result code is.
            const nlohmann::json data = body.contains("data") ? body["data"] : nlohmann::json::object();
            accessToken = ReadString(data, "accessToken");
            accessTokenExpireTime = ReadString(data, "expireDate");
            refreshToken = ReadString(data, "refreshToken");
            refreshTokenExpireTime = ReadString(data, "refreshTokenExpireDate");
            loginCode = code;
            Info("Login Code: {}", loginCode);
        }
        // Comes after the tokens are stored, so an overlay that calls GetProfile from this handler
        // sends the new access token.
        if (auto* callbacks = Callbacks("the sign-in answer"))
            callbacks->HandleLoginRequestResponse(timeout, statusCode, loginCode);
    } else if (matches(profileHash)) {
        if (failed) {
            Warn("Error for GetProfile: {}", statusCode);
        } else {
            getProfileCode = code;
            if (code == 10600) {
                // The profile is handed to CurrentTrellan first, because an ad request made during
                // AdsLogIn looks there for the trid and zip code.
                CurrentTrellan::ParseUserData(response.apiResponse);
                RegisterGame();
                if (auto* callbacks = Callbacks("the ads' sign-in")) callbacks->AdsLogIn();
            } else {
                LogCodeMessage(code);
            }
        }
        if (auto* callbacks = Callbacks("the profile answer"))
            callbacks->HandleGetProfileResponse(timeout, statusCode, getProfileCode);
    } else if (matches(registerHash)) {
        if (failed) {
            Warn("Error for Register Game: {}", statusCode);
        } else {
            registerGameCode = code;
            Info("{}", APIErrorMessages::GetErrorMessage(code));
            // Both codes continue the chain. With another code or a failed request it stops here
            // with log lines only, as no callback reports a registration result.
            if (code == 10700 || code == 10705) {
                if (auto* callbacks = Callbacks("the badge event")) callbacks->SendBadgeEvent();
            } else {
                LogCodeMessage(code);
            }
        }
    } else if (matches(eventHash)) {
        if (failed) {
            Warn("SendEvent error: {}", statusCode);
        } else {
            eventCode = code;
            if (code == 10800) {
                if (auto* callbacks = Callbacks("the event answer"))
                    callbacks->ParseEventReturnData(response.apiResponse);
            } else {
                LogCodeMessage(code);
            }
        }
    } else if (matches(gameDataHash)) {
        // Game-data answers are not looked at.
    } else if (matches(refreshHash)) {
        if (failed) {
            Warn("RequestRefreshToken error: {}", statusCode);
            if (auto* callbacks = Callbacks("the token refresh answer"))
                callbacks->HandleRequestRefreshTokenResponse(timeout, statusCode, code);
        } else {
            eventCode = code;
            if (code == 10900) {
                // A service that rotates its tokens answers with the new pair; the old refresh
                // token is then spent, so keeping it would fail the next automatic sign-in.
                const nlohmann::json data = body.contains("data") ? body["data"] : nlohmann::json::object();
                const std::string newAccess = ReadString(data, "accessToken");
                const std::string newRefresh = ReadString(data, "refreshToken");
                // The pair is replaced together or not at all: an answer carrying only a new
                // access token leaves all four stored values unchanged, and the profile request
                // below uses the old token.
                if (!newAccess.empty() && !newRefresh.empty()) {
                    accessToken = newAccess;
                    accessTokenExpireTime = ReadString(data, "expireDate");
                    refreshToken = newRefresh;
                    refreshTokenExpireTime = ReadString(data, "refreshTokenExpireDate");
                }
                // No refresh callback is made on this path; the overlay learns the outcome through
                // HandleGetProfileResponse once the profile answer arrives.
                GetProfile();
            } else {
                LogCodeMessage(code);
                // The literal 200 equals statusCode here, because every other status went into the
                // failed branch.
                if (auto* callbacks = Callbacks("the token refresh answer"))
                    callbacks->HandleRequestRefreshTokenResponse(timeout, 200, code);
            }
        }
    } else if (matches(certificateHash)) {
        // Fetched once for all outcomes, so a missing overlay is warned about a single time.
        PlatformCallbacks* callbacks = Callbacks("the certificate e-mail answer");
        if (failed) {
            if (callbacks) callbacks->EmailFailed();
        } else {
            eventCode = code;
            // Delivery of the request is not enough: status 200 with any other code is still
            // reported as EmailFailed.
            if (code == 12200) {
                engine::Log::Debug("{}", MaskJsonForLog(response.apiResponse));
                if (callbacks) callbacks->EmailSentSuccessfully();
            } else {
                LogCodeMessage(code);
                if (callbacks) callbacks->EmailFailed();
            }
        }
    } else if (auto ad = std::find(adHashStringMap.begin(), adHashStringMap.end(), hash); ad != adHashStringMap.end()) {
        // Erased before the callback because a SendGetAdRequest made from there appends to this
        // vector and could invalidate the iterator. Failed requests are removed too, so they do
        // not pile up.
        adHashStringMap.erase(ad);
        if (!failed) {
            eventCode = code;
            if (code == 12300) {
                // Missing "data" is passed on as JSON null, so ProcessAdReturnData has to cope
                // with a value that is not an object.
                const nlohmann::json data = body.contains("data") ? body["data"] : nlohmann::json();
                if (auto* callbacks = Callbacks("the ad answer")) callbacks->ProcessAdReturnData(data);
            } else {
                LogCodeMessage(code);
            }
        }
    }
}

}  // namespace Orvane::Net
