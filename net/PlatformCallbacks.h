#pragma once
// What the backend calls hand on to the overlay: the overlay controller's answer handlers, the
// sponsor-ad manager and the game events. net/ never includes overlay code; the overlay
// implements this interface and installs it (tests install their own).

#include <string>

#include <nlohmann/json.hpp>

namespace Orvane::Net {

class PlatformCallbacks {
public:
    virtual ~PlatformCallbacks() = default;

    // Overlay controller.
    virtual void HandleLoginRequestResponse(bool responseTimeout, int statusCode, int responseCode) = 0;
    virtual void HandleGetProfileResponse(bool responseTimeout, int statusCode, int responseCode) = 0;
    virtual void HandleRequestRefreshTokenResponse(bool responseTimeout, int statusCode, int responseCode) = 0;
    virtual void EmailSentSuccessfully() = 0;
    virtual void EmailFailed() = 0;

    // Sponsor ads.
    virtual void AdsLogIn() = 0;
    virtual void AdsLogOut() = 0;
    // `data` is the "data" member of an ad answer with code 12300.
    virtual void ProcessAdReturnData(const nlohmann::json& data) = 0;

    // Game events and badges.
    virtual void SendBadgeEvent() = 0;
    // `jsonData` is the whole body of an event answer with code 10800.
    virtual void ParseEventReturnData(const std::string& jsonData) = 0;

    // The installed implementation, or null. Not owned: the installer removes it (Install(nullptr))
    // before it goes away.
    static void Install(PlatformCallbacks* callbacks) { installed_ = callbacks; }
    static PlatformCallbacks* Installed() { return installed_; }

private:
    static inline PlatformCallbacks* installed_ = nullptr;
};

}  // namespace Orvane::Net
