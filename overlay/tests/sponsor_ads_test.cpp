// Sponsor ads against a loopback stand-in for the platform's service: the ad requests a
// sign-in sends (ids and zip code), answers filling the slots with text and downloaded
// pictures, refused answers and broken pictures keeping the defaults, sign-out restoring them,
// the ad popup and the full-screen window.

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/platform/WebView.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "net/GetZipCode.h"
#include "net/WebComms.h"
#include "overlay/AdSlots.h"
#include "overlay/DynamicAdManager.h"
#include "overlay/DynamicPopupAd.h"
#include "overlay/GameEventCallbacks.h"
#include "overlay/KVAdPopup.h"
#include "overlay/tests/OverlayFixture.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {
namespace {

using Net::CurrentTrellan;
using Net::WebComms;

// The overlay controller's part here: the ad handlers reach the ad manager.
class AdCallbacks final : public GameEventCallbacks {
public:
    // The sign-in, profile and email results have no effect in these tests; only the three ad
    // handlers below do any work.
    void HandleLoginRequestResponse(bool, int, int) override {}
    void HandleGetProfileResponse(bool, int, int) override {}
    void HandleRequestRefreshTokenResponse(bool, int, int) override {}
    void EmailSentSuccessfully() override {}
    void EmailFailed() override {}
    // DynamicAdManager::instance must exist by the time a handler runs. The fixture installs these
    // callbacks before it creates the manager, so nothing may sign in or out during the set-up.
    void AdsLogIn() override { DynamicAdManager::instance->LogIn(); }
    void AdsLogOut() override { DynamicAdManager::instance->LogOut(); }
    void ProcessAdReturnData(const nlohmann::json& data) override {
        DynamicAdManager::instance->ProcessReturnData(data);
    }
};

// Addresses handed to the device's browser.
struct RecordingBrowser {
    std::vector<std::string> opened;
};

// Builds the ad system by hand instead of loading a scene: a manager, a popup, one interface slot
// and one slot on a 3D object. Tests register answers by ad id, sign in by setting the client's
// state directly, and then compare texts and picture widths.
class SponsorAdsTest : public testing::OverlayFixture {
public:
    SponsorAdsTest() {
        // Runs on the server's thread, so both the list of requests and the table of answers are
        // reached only under the mutex.
        server.Post("/trellans/getad", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            adRequests.push_back(body);
            const std::string id = body.is_object() ? body.value("adid", "") : "";
            // An id without a registered answer is refused with code 12301, so a test has to call
            // Answer for each slot it wants filled.
            res.set_content(adAnswers.count(id) ? adAnswers[id] : R"({"code":12301})", "application/json");
        });
        StartServer();
        auto& settings = engine::PlatformServices::Get().settings();
        settings.rootUrl = server.Url();
        settings.apiKey = "test-api-key";
        // The client is handed the address of a member of this fixture, so the destructor has to
        // take it back before that member dies.
        Net::PlatformCallbacks::Install(&callbacks);
        browser = std::make_shared<RecordingBrowser>();
        // The opener holds its own reference to the recorder, and returning true reports the
        // address as opened, so no real browser starts.
        engine::InstallBrowserOpener([browser = browser](const std::string& url) {
            browser->opened.push_back(url);
            return true;
        });

        defaultPicture = engine().resources().Load<engine::Texture>("UI/Panel");
        engine::GameObject* host = engine::GameObject::Create("SponsorAds");
        zip = host->AddComponent<Net::GetZipCode>();
        manager = host->AddComponent<DynamicAdManager>();
        engine::GameObject* popup = engine::GameObject::Create("AdPopup");
        popup->transform()->SetParent(host->transform());
        popup->AddComponent<engine::CanvasGroup>();
        popup->AddComponent<engine::TweenAlpha>();
        adPopup = popup->AddComponent<KVAdPopup>();
        adPopup->popupPanel = popup->AddComponent<UI::SimplePanel>();
        adPopup->zoomImage = popup->AddComponent<engine::Image>();
        adPopup->descLabel = engine::GameObject::Create("Label")->AddComponent<engine::Text>();
        adPopup->openURL = popup->AddComponent<OpenURL>();
        // The popup is linked here by hand; tapping a slot later opens this one, as the first test
        // checks through adPopup.
        manager->adWindow = adPopup;

        banner = Slot<InterfaceDynamicAd>("MenuBanner");
        banner->image = banner->gameObject()->AddComponent<engine::Image>();
        auto* board = engine::GameObject::Create("Billboard");
        board->AddComponent<engine::MeshFilter>();
        // The slot shows its picture through this material, so each test gets a new one and no
        // texture is carried over from an earlier test.
        board->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
        billboard = board->AddComponent<ExampleOfRendererBasedAd>();
        Defaults(*billboard, "MenuBillboard");
        // Lets the new components run their first frame, so that the slots already show their
        // defaults when a test begins.
        Step();
    }
    // The callbacks, the browser opener, the token and the picture map are static or global and
    // outlive the fixture. Without this clearing they would leak into the next test, the callbacks
    // as a dangling pointer.
    ~SponsorAdsTest() override {
        Net::PlatformCallbacks::Install(nullptr);
        engine::InstallBrowserOpener(nullptr);
        WebComms::UnInit();
        WebComms::accessToken.clear();
        WebComms::adHashStringMap.clear();
    }

    // Text and link are built from the id, so a failed check tells which slot kept or lost its
    // defaults: "MenuBanner" gives "MenuBanner default".
    void Defaults(DynamicAd& slot, const std::string& id) {
        slot.AdID = id;
        slot.defaultMainImage.Set(defaultPicture);
        slot.defaultSecondaryImage.Set(defaultPicture);
        slot.defaultText = id + " default";
        slot.defaultSponsorURL = "https://default.example/" + id;
    }
    template <class T>
    T* Slot(const std::string& id) {
        T* slot = engine::GameObject::Create(id)->AddComponent<T>();
        Defaults(*slot, id);
        return slot;
    }
    void Answer(const std::string& id, const std::string& body) {
        std::lock_guard lock(mutex);
        adAnswers[id] = body;
    }
    // Builds an accepted answer (code 12300). The addresses in main and second may be empty or a
    // single blank, which the slots take as "no picture" and answer by keeping the default.
    std::string FullAnswer(const std::string& id, const std::string& text, const std::string& main,
                           const std::string& second) {
        return nlohmann::json{{"code", 12300},
                              {"data",
                               {{"adid", id},
                                {"Text", text},
                                {"SponsorURL", "https://sponsor.example/" + id},
                                {"URL", main},
                                {"URL2", second}}}}
            .dump();
    }
    // Returns a copy made under the lock, so the caller can look through it while the server goes
    // on adding requests.
    std::vector<nlohmann::json> AdRequests() {
        std::lock_guard lock(mutex);
        return adRequests;
    }
    // Sets the signed-in state directly, with no login request. It does not tell the manager, so
    // AdsLogIn or LogIn has to follow.
    void SignIn(const std::string& profileZip) {
        WebComms::accessToken = "ads-access-token";
        CurrentTrellan::trid = "p1";
        CurrentTrellan::zipCode = profileZip;
    }
    // Search the scene, sign in at once (before the search ends), and wait for everything.
    void SearchAndSignIn() {
        manager->SearchForAds();
        // The sign-in comes while the search is still running, so the manager has to hold the ad
        // requests back until it knows the ids in the scene.
        callbacks.AdsLogIn();
        // Expects two requests, one for each slot the fixture creates. The second wait covers the
        // picture downloads: no transfer active and no entry left in adHashStringMap. The extra
        // frames let the slots apply what arrived.
        ASSERT_TRUE(StepUntil([&] { return !manager->findingAds && AdRequests().size() >= 2; }));
        ASSERT_TRUE(StepUntil(
            [&] { return engine::HttpClient::Get()->activeCount() == 0 && WebComms::adHashStringMap.empty(); }));
        Step(3);
    }
    // A missing texture gives -1, which no real picture can have, so an absent picture never
    // passes for a small one.
    static int Width(const std::shared_ptr<engine::Texture>& texture) { return texture ? texture->width() : -1; }
    int DefaultWidth() const { return defaultPicture->width(); }
    int BillboardWidth() const {
        // Reads the material itself rather than the slot's fields, so it proves what the 3D object
        // really draws.
        const engine::Texture* shown = billboard->renderer->sharedMaterial()->mainTexture();
        return shown ? shown->width() : -1;
    }

    AdCallbacks callbacks;
    std::shared_ptr<RecordingBrowser> browser;
    std::shared_ptr<engine::Texture> defaultPicture;
    Net::GetZipCode* zip = nullptr;
    DynamicAdManager* manager = nullptr;
    KVAdPopup* adPopup = nullptr;
    InterfaceDynamicAd* banner = nullptr;
    ExampleOfRendererBasedAd* billboard = nullptr;
    // Guards adRequests and adAnswers, which the server's thread and the test both use.
    std::mutex mutex;
    std::vector<nlohmann::json> adRequests;
    std::map<std::string, std::string> adAnswers;
};

TEST_F(SponsorAdsTest, AnAnswerForTheZipCodeFillsBothSlotsWithTextAndPictures) {
    SignIn("98101");
    zip->zipCodeFromLocationServices = "10115";  // the location's postal code wins over the profile's
    // Each picture has its own width (4, 8 and 6), so a width alone tells which one a slot shows
    // and would reveal two slots or two pictures mixed up.
    Answer("MenuBanner",
           FullAnswer("MenuBanner", "Dig deals", server.Url("/pictures/4x2.png"), server.Url("/pictures/8x8.png")));
    Answer("MenuBillboard", FullAnswer("MenuBillboard", "Blades for less", server.Url("/pictures/6x3.png"), " "));
    EXPECT_EQ(Width(banner->loadedMainImage), DefaultWidth());
    SearchAndSignIn();

    const auto requests = AdRequests();
    ASSERT_EQ(requests.size(), 2u) << "one request per id, sent once the search has ended";
    for (const auto& body : requests) {
        EXPECT_EQ(body["game"], "orvanegames.tessvale");
        EXPECT_EQ(body["zip"], "10115");
    }
    EXPECT_EQ(banner->loadedText, "Dig deals");
    EXPECT_EQ(banner->loadedSponsorURL, "https://sponsor.example/MenuBanner");
    EXPECT_EQ(Width(banner->loadedMainImage), 4);
    EXPECT_EQ(Width(banner->image->shownTexture()), 4) << "the interface shows the downloaded picture";
    EXPECT_EQ(Width(banner->loadedSecondaryImage), 8);
    EXPECT_EQ(billboard->loadedText, "Blades for less");
    EXPECT_EQ(BillboardWidth(), 6) << "the 3D object shows the downloaded picture";
    EXPECT_EQ(Width(billboard->loadedSecondaryImage), DefaultWidth()) << "a blank address keeps the default";

    // Tapping a slot opens the popup with its second picture, text and link.
    banner->OnInteract();
    EXPECT_TRUE(adPopup->showing());
    EXPECT_EQ(Width(adPopup->zoomImage->shownTexture()), 8);
    EXPECT_EQ(adPopup->descLabel->GetText(), "Dig deals");
    adPopup->VisitLink_OnClick();
    ASSERT_EQ(browser->opened.size(), 1u);
    EXPECT_EQ(browser->opened[0], "https://sponsor.example/MenuBanner");

    // A second sign-in asks for nothing already answered and applies the stored answers again.
    banner->SetToDefaults();
    manager->LogIn();
    Step(3);
    EXPECT_EQ(AdRequests().size(), 2u);
    EXPECT_EQ(banner->loadedText, "Dig deals");
}

TEST_F(SponsorAdsTest, RefusedAnswersAndUnusablePicturesKeepTheDefaults) {
    SignIn("98101");
    // The refused answer carries data all the same, to prove that the code decides and the text
    // beside it is ignored.
    Answer("MenuBanner", R"({"code":12301,"data":{"adid":"MenuBanner","Text":"never shown"}})");
    Answer("MenuBillboard",
           FullAnswer("MenuBillboard", " ", server.Url("/pictures/broken.png"), server.Url("/pictures/missing.png")));
    SearchAndSignIn();

    EXPECT_EQ(AdRequests()[0]["zip"], "98101") << "no location postal code: the profile's zip code";
    EXPECT_EQ(banner->loadedText, "MenuBanner default");
    EXPECT_EQ(Width(banner->image->shownTexture()), DefaultWidth());
    EXPECT_EQ(billboard->loadedText, "MenuBillboard default") << "a text of one blank keeps the default";
    EXPECT_EQ(billboard->loadedSponsorURL, "https://sponsor.example/MenuBillboard");
    EXPECT_EQ(BillboardWidth(), DefaultWidth());
    EXPECT_EQ(Width(billboard->loadedSecondaryImage), DefaultWidth());
    EXPECT_TRUE(log.Contains("Problem downloading image: "));
}

TEST_F(SponsorAdsTest, SignOutRestoresTheDefaultsAndForgetsTheAnswers) {
    SignIn("98101");
    Answer("MenuBanner", FullAnswer("MenuBanner", "Dig deals", server.Url("/pictures/4x2.png"), ""));
    Answer("MenuBillboard", FullAnswer("MenuBillboard", "Blades", server.Url("/pictures/6x3.png"), ""));
    SearchAndSignIn();
    ASSERT_EQ(BillboardWidth(), 6);

    WebComms::BasicLogout();
    // No frame is stepped between the logout and these checks, so the answers must be dropped and
    // the defaults restored within the call itself.
    EXPECT_TRUE(manager->adData.empty());
    EXPECT_EQ(banner->loadedText, "MenuBanner default");
    EXPECT_EQ(Width(banner->image->shownTexture()), DefaultWidth());
    EXPECT_EQ(BillboardWidth(), DefaultWidth());

    // Signed in again: the answers are asked for anew.
    SignIn("98101");
    callbacks.AdsLogIn();
    // Two requests from the first sign-in plus two new ones make 4. If the logout had kept the
    // answers, the count would stay at 2 and this wait would time out.
    ASSERT_TRUE(StepUntil([&] { return AdRequests().size() == 4 && banner->loadedText == "Dig deals"; }));
}

TEST_F(SponsorAdsTest, TheFullScreenWindowShowsUntilClosedAndAnUnknownIdShowsNothing) {
    auto* window = engine::GameObject::Create("FullScreenAd_A");
    // Starts fully transparent, so the alpha of 1 checked later can only come from the fade. That
    // takes 0.2 s and the test steps 0.3 s.
    window->AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
    window->AddComponent<engine::TweenAlpha>()->duration = 0.2f;
    auto* panel = window->AddComponent<UI::SimplePanel>();
    auto* ad = window->AddComponent<DynamicPopupAd>();
    Defaults(*ad, "FullScreenAd_A");
    ad->image = window->AddComponent<engine::Image>();
    ad->openUrl = window->AddComponent<OpenURL>();
    manager->fullscreenWindows.emplace_back(ad);
    // Nobody signs in here, so the window has only its defaults to show, and the link opened below
    // is the default one.
    manager->SearchForAds();
    ASSERT_TRUE(StepUntil([&] { return !manager->findingAds; }));

    manager->ShowFullScreenAd("NoSuchAd");
    EXPECT_TRUE(log.Contains("No full-screen ad found for: NoSuchAd"));
    EXPECT_FALSE(manager->FullScreenAdIsActive());

    manager->ShowFullScreenAd("FullScreenAd_A");
    EXPECT_TRUE(manager->FullScreenAdIsActive());
    EXPECT_TRUE(panel->showing);
    StepSeconds(0.3);
    EXPECT_EQ(window->GetComponent<engine::CanvasGroup>()->alpha, 1.0f) << "the window fades in";
    EXPECT_EQ(Width(ad->image->shownTexture()), DefaultWidth());
    ad->Visit_OnClick();
    ASSERT_EQ(browser->opened.size(), 1u);
    EXPECT_EQ(browser->opened[0], "https://default.example/FullScreenAd_A");
    manager->CloseFullscreenAds();
    EXPECT_FALSE(manager->FullScreenAdIsActive());
    EXPECT_FALSE(panel->showing);
}

TEST(OpenUrlTest, RedirectLinksCarryALongEnoughZipAndTheTokenOnlyOverHttps) {
    struct Case {
        const char* url;
        bool redirect;
        const char* zip;
        const char* expected;
    };
    // The first row shows that a link without the redirect flag is left alone. "98101" is passed
    // on, while the four characters of "9810" are too few and are left out. The token "tok+1" is
    // escaped to tok%2B1, since a bare + would be read as a space. An address that already has a
    // query is continued with & instead of ?, and over plain http the token is dropped but the zip
    // stays.
    const Case cases[] = {
        {"https://s.example/r", false, "98101", "https://s.example/r"},
        {"https://s.example/r", true, "98101", "https://s.example/r?threeDigitZip=98101&trellanToken=tok%2B1"},
        {"https://s.example/r", true, "9810", "https://s.example/r?trellanToken=tok%2B1"},
        {"https://s.example/r?a=1", true, "", "https://s.example/r?a=1&trellanToken=tok%2B1"},
        {"http://s.example/r", true, "98101", "http://s.example/r?threeDigitZip=98101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenURL::RedirectLink(c.url, c.redirect, c.zip, "tok+1"), c.expected) << c.url << " " << c.zip;
}

}  // namespace
}  // namespace Orvane::Kestrava
