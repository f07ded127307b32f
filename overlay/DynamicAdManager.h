#pragma once
// Finds the sponsor-ad slots of each scene, asks the platform's service for the content of
// every ad id once the player is signed in (the request carries the zip code), keeps each
// answer until sign-out, gives the slots their text, link and pictures (downloaded), opens
// the ad popup and the full-screen ad windows, and restores the defaults on sign-out. One per
// application; it survives scene loads, and a copy in a later scene destroys itself. At start
// it sets off the location service, whose postal code the ad requests prefer.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture.h"
#include "game/OverlayHooks.h"
#include "overlay/DynamicAd.h"
#include "overlay/DynamicPopupAd.h"
#include "overlay/KVAdPopup.h"

namespace Orvane::Kestrava {

class DynamicAdManager final : public engine::Behaviour, public SponsorAds {
    TESSVALE_COMPONENT(DynamicAdManager)
public:
    static inline engine::Ref<DynamicAdManager> instance;

    std::vector<engine::Ref<DynamicAd>> ads;  // the slots of the current scene
    std::vector<engine::Ref<DynamicPopupAd>> fullscreenWindows;
    std::vector<std::string> adIds;  // every id seen since start, once each
    std::map<std::string, nlohmann::json> adData;  // the last answer per id
    engine::Ref<KVAdPopup> adWindow;
    bool findingAds = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // SponsorAds: the scenes' search for their slots (a signed-in player's slots then get the
    // answers kept, and the ids not yet answered are asked for), the intro's full-screen ad.
    void SearchForAds() override;
    void ShowFullScreenAd(const std::string& adId) override;
    bool FullScreenAdIsActive() const override;

    // The player's profile has arrived: ask for the ids not yet answered, apply the answers.
    void LogIn();
    void UpdateAdData() { LogIn(); }
    // Sign-out: forget the answers, every slot back to its defaults.
    void LogOut();
    // `data`: the "data" member of an ad answer with result code 12300.
    void ProcessReturnData(const nlohmann::json& data);

    void ShowAdWindow(DynamicAd& ad);
    void CloseFullscreenAds();
    void HideAdPopup();
    // Downloads a picture; `callback` gets it, or null when it could not be had (logged). An
    // address without "http" is not fetched and never calls back.
    void DownloadTexture(const std::string& URL, std::function<void(std::shared_ptr<engine::Texture>)> callback);
    void UpdateFromSavedData();

private:
    engine::Routine searchRoutine();
    engine::Routine updateRoutine();
    bool registered_ = false;
    std::vector<std::string> asked_;  // ids asked for and not yet answered (no second request)
};

}  // namespace Orvane::Kestrava
