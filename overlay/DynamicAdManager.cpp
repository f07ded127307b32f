/*
 * Keeps the list of ad slots in the scene and the answers received for their ids, and brings the
 * two together. A search rebuilds the list, then, for a signed-in player, updateRoutine requests
 * the ids that have neither an answer nor a pending request and applies what is already kept.
 * Answers come back through ProcessReturnData, which stores them and passes them to the matching
 * slots. Since adIds and adData outlive a scene, a later scene can fill its slots without asking
 * again.
 */
#include "overlay/DynamicAdManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/http/HttpClient.h"
#include "net/LocationService.h"
#include "net/WebComms.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {

void DynamicAdManager::Reflect(engine::FieldVisitor& v) {
    v("fullscreenWindows", fullscreenWindows);
    v("adWindow", adWindow);
}

void DynamicAdManager::Awake() {
    // A second copy leaves here with registered_ still false, which also keeps its Start and
    // OnDestroy from doing anything.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;
    adData.clear();
    // The root object is kept, and with it everything in the same hierarchy.
    engine::DontDestroyOnLoad(transform()->root()->gameObject());
}

void DynamicAdManager::Start() {
    if (!registered_) return;
    if (Net::LocationService* location = Net::LocationService::instance.Get())
        location->Initialize();
    else
        engine::Log::Warn("DynamicAdManager: no location service; ads use the profile's zip code");
}

void DynamicAdManager::OnDestroy() {
    // Cleared only by the copy that holds it, so destroying a duplicate does not unregister the
    // running manager.
    if (registered_ && instance.Get() == this) instance.Reset();
}

void DynamicAdManager::SearchForAds() { StartCoroutine(searchRoutine()); }

engine::Routine DynamicAdManager::searchRoutine() {
    ads.clear();
    // Makes updateRoutine wait, so a sign-in during the search does not work on a half-filled
    // list.
    findingAds = true;
    // Counted in real time, so a paused or slowed game clock does not hold up the search.
    co_await engine::WaitForSecondsRealtime(0.5);
    for (DynamicAd* slot : engine::GameObject::FindObjectsOfType<DynamicAd>(true)) {
        if (std::none_of(ads.begin(), ads.end(), [slot](const auto& ad) { return ad.Get() == slot; }))
            ads.emplace_back(slot);
    }
    // Ids are added and not removed: a first scene with A and B and a second with B and C leave A,
    // B, C. Slots that share an id lead to one request.
    for (const auto& slot : ads)
        if (slot && std::find(adIds.begin(), adIds.end(), slot->AdID) == adIds.end()) adIds.push_back(slot->AdID);
    co_await engine::NextFrame();
    findingAds = false;
    // A scene opened while signed in shows the ads too, not only the scene of the sign-in.
    if (Net::WebComms::LoggedIn()) StartCoroutine(updateRoutine());
}

void DynamicAdManager::LogIn() {
    engine::Log::Warn("User Logged In");
    asked_.clear();  // a sign-in asks again for what has no answer yet
    StartCoroutine(updateRoutine());
}

engine::Routine DynamicAdManager::updateRoutine() {
    while (findingAds) co_await engine::NextFrame();
    for (const std::string& id : adIds) {
        // With ids A, B and C, where A is answered and B is pending, only C is requested.
        if (adData.count(id) || std::find(asked_.begin(), asked_.end(), id) != asked_.end()) continue;
        asked_.push_back(id);
        Net::WebComms::SendGetAdRequest(id);
    }
    // Applies the answers kept so far; those just asked for reach their slots through
    // ProcessReturnData.
    UpdateFromSavedData();
}

void DynamicAdManager::UpdateFromSavedData() {
    for (const auto& slot : ads)
        if (slot)
            if (auto it = adData.find(slot->AdID); it != adData.end()) slot->ProcessReturnData(it->second);
}

void DynamicAdManager::ProcessReturnData(const nlohmann::json& data) {
    // find is called only on an object; for other JSON the first test below ends the method before
    // adid is looked at.
    const auto adid = data.is_object() ? data.find("adid") : data.end();
    if (!data.is_object() || adid == data.end() || adid->is_null()) {
        engine::Log::Warn("DynamicAdManager: an ad answer without an ad id; ignored");
        return;
    }
    // The id may come as text or as a number: "7" and 7 both give the key 7, the same form as a
    // slot's AdID.
    const std::string key = adid->is_string() ? adid->get<std::string>() : adid->dump();
    adData[key] = data;
    // No longer pending; from now on the entry in adData prevents a second request.
    std::erase(asked_, key);
    std::string id = adid->dump();
    std::erase(id, '"');
    for (const auto& slot : ads)
        if (slot && slot->AdID == id) slot->ProcessReturnData(data);
}

void DynamicAdManager::LogOut() {
    engine::Log::Warn("User Logged Out");
    adData.clear();
    asked_.clear();
    // SetToDefaults also makes the slots drop picture downloads still under way.
    for (const auto& slot : ads)
        if (slot) slot->SetToDefaults();
}

void DynamicAdManager::ShowAdWindow(DynamicAd& ad) {
    if (!adWindow) {
        engine::Log::Warn("DynamicAdManager: no ad popup to show '{}'", ad.AdID);
        return;
    }
    // The popup gets the secondary picture; the main one is what the slot shows in place.
    adWindow->ShowAd(ad.loadedSecondaryImage, ad.loadedText, ad.loadedSponsorURL);
}

void DynamicAdManager::HideAdPopup() {
    if (adWindow) adWindow->Hide();
}

void DynamicAdManager::ShowFullScreenAd(const std::string& adId) {
    DynamicPopupAd* window = nullptr;
    for (const auto& slot : ads)
        if (slot && slot->AdID == adId) {
            // Only the first slot with this id is considered. If it is not a DynamicPopupAd the
            // cast gives null, and the warning below follows without the screen being darkened.
            window = dynamic_cast<DynamicPopupAd*>(slot.Get());
            break;
        }
    if (!window) {
        engine::Log::Warn("No full-screen ad found for: {}", adId);
        return;
    }
    // Darkened here and lightened again in DynamicPopupAd::HideAd, so the two belong together.
    if (KestravaUIManager* overlay = KestravaUIManager::instance.Get())
        if (overlay->overlayFade) overlay->overlayFade->Darken();
    window->ShowAd();
}

bool DynamicAdManager::FullScreenAdIsActive() const {
    return std::any_of(fullscreenWindows.begin(), fullscreenWindows.end(),
                       [](const auto& window) { return window && window->IsVisible(); });
}

void DynamicAdManager::CloseFullscreenAds() {
    for (const auto& window : fullscreenWindows)
        if (window) window->HideAd();
}

void DynamicAdManager::DownloadTexture(const std::string& URL,
                                       std::function<void(std::shared_ptr<engine::Texture>)> callback) {
    if (URL.find("http") == std::string::npos) return;
    engine::HttpClient* client = engine::HttpClient::Get();
    if (!client) {
        engine::Log::Error("Problem downloading image: no HTTP client installed");
        if (callback) callback(nullptr);
        return;
    }
    // The callback is moved into the request and runs when the download ends, perhaps after the
    // caller is gone, so it must check whatever it refers to.
    client->DownloadTexture(URL, [callback = std::move(callback)](const engine::TextureDownload& download) {
        if (!download.ok()) {
            engine::Log::Error("Problem downloading image: {}", download.error);
            if (callback) callback(nullptr);
            return;
        }
        if (callback) callback(engine::Texture::Create(*download.texture));
    });
}

}  // namespace Orvane::Kestrava
