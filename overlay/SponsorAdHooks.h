#pragma once
// What the overlay controller asks of the sponsor-ad manager: the sign-in and sign-out of the
// ads, the ad answers of the backend, and closing the ad windows when the overlay closes.
// The ad manager installs itself; without one these calls do nothing.

#include <nlohmann/json.hpp>

namespace Orvane::Kestrava {

class SponsorAdHooks {
public:
    virtual ~SponsorAdHooks() = default;
    virtual void LogIn() = 0;
    virtual void LogOut() = 0;
    virtual void ProcessReturnData(const nlohmann::json& data) = 0;
    virtual void CloseFullscreenAds() = 0;
    virtual void HideAdPopup() = 0;

    static void Install(SponsorAdHooks* hooks) { installed_ = hooks; }
    static SponsorAdHooks* Installed() { return installed_; }

private:
    static inline SponsorAdHooks* installed_ = nullptr;
};

}  // namespace Orvane::Kestrava
