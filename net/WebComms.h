#pragma once
// The player's sign-in with the platform's REST service and every call sent to it. Each call
// builds a JSON body, queues it with AWSWrapper and keeps the returned hash per kind of call;
// one handler of AWSWrapper::onApiCallFinished recognises the answers by hash, reads their
// result code and hands the result on (PlatformCallbacks, CurrentTrellan). Only the latest
// call of each kind is recognised; ad requests keep a list. Tokens are never logged.

#include <string>
#include <vector>

#include "net/AWSWrapper.h"

namespace Orvane::Net {

class WebComms {
public:
    WebComms() = delete;

    static inline bool initialized = false;
    static inline std::string _key;  // the API key (service settings), set by Init
    static inline HeaderTable::Map _headers;
    static std::string _game;
    static inline std::string loginURL = "/trellans/login";

    // Empty means none.
    static inline std::string accessToken;
    static inline std::string refreshToken;
    static inline std::string accessTokenExpireTime;   // kept, not consulted
    static inline std::string refreshTokenExpireTime;  // kept, not consulted

    static inline std::string authHash, profileHash, registerHash, eventHash, gameDataHash, refreshHash,
        certificateHash;
    static inline std::vector<std::string> adHashStringMap;

    static inline int loginCode = 0;
    static inline int getProfileCode = 0;
    static inline int registerGameCode = 0;
    static inline int eventCode = 0;  // shared by the event, token-refresh, certificate and ad answers
    static inline bool loggingIn = false;

    static void Init();
    static void UnInit();
    static bool LoggedIn();
    static void ClearLogin();
    static void BasicLogout();

    static void BasicLogin(const std::string& username, const std::string& password);
    static void GetProfile();
    static void RegisterGame();
    // `eventData` / `gameData`: JSON member text such as "events":[...], spliced into the body.
    static void SendBadgeEvent(const std::string& eventData);
    static void SendGameData(const std::string& gameData);
    static void RequestRefreshToken();
    static void SendGetAdRequest(const std::string& AdID);
    static void SendCertificateEmail(const std::string& email, const std::string& firstName, const std::string& trid);
    static void SendCertificateEmailAll(const std::string& email, const std::string& firstName,
                                        const std::string& trid);

    static void OnAPICallFinishedCallback(const AWSResponseModel& response);

private:
    static inline AWSWrapper::ApiCallFinishedEvent::Token subscription_ = 0;
};

}  // namespace Orvane::Net
