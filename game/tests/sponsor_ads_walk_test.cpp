// Sponsor ads in the shipped scenes, against a loopback stand-in for the platform's service and
// the geocoding service: the menu's banner and board filled for the zip code of the device's
// position once the player is signed in, tapped open, and back to their defaults on sign-out;
// the intro's full-screen ad shown once per run.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stb_image_write.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/LoopbackServer.h"
#include "game/GameController.h"
#include "game/tests/SceneWalk.h"
#include "net/CurrentTrellan.h"
#include "net/GetZipCode.h"
#include "net/PlatformCallbacks.h"
#include "net/WebComms.h"
#include "overlay/AdSlots.h"
#include "overlay/DynamicAdManager.h"
#include "overlay/KVAdPopup.h"

namespace {

using namespace engine;
using Orvane::Kestrava::DynamicAdManager;
using Orvane::Kestrava::ExampleOfRendererBasedAd;
using Orvane::Kestrava::InterfaceDynamicAd;
using Orvane::Net::CurrentTrellan;
using Orvane::Net::WebComms;

// Runs the ad slots of the shipped scenes against a local server that answers the ad, picture and
// geocoding requests. SetUp registers the routes and points the platform settings at the server;
// the tests then sign in, step frames until the answers have arrived, and check labels, textures
// and the popup. Png makes the pictures, each with its own width, so a texture's width tells which
// picture a slot received. The routes run on the server's threads and share adRequests with the
// tests, under the mutex.
std::string Png(int width, int height) {
    // Four bytes per pixel, all set to 180: a 6 x 2 picture takes 48 bytes in rows of 24.
    std::vector<unsigned char> pixels(size_t(width * height * 4), 180);
    std::string out;
    // The writer passes the encoded bytes to the callback, which appends them to the string behind
    // the context pointer, so no file is involved.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size)); },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

class SponsorAdsWalk : public SceneWalkTest {
protected:
    // Routes are registered before the server starts, and its addresses are read after that. The
    // geocode address and the fixed position make the zip code lookup give the same result on any
    // machine.
    void SetUp() override {
        SceneWalkTest::SetUp();
        engine().AddSubsystem<HttpClient>();
        server.Post("/trellans/getad", [this](const httplib::Request& req, httplib::Response& res) {
            // With exceptions off, malformed JSON yields a value that is not an object. It is
            // still recorded, its id becomes empty, and it gets the last answer below.
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            std::lock_guard lock(mutex);
            adRequests.push_back(body);
            const std::string id = body.is_object() ? body.value("adid", "") : "";
            // Three ids have an ad. Any other, such as FullScreenAd_A, gets code 12301 and no
            // data.
            if (id == "MenuBanner")
                res.set_content(Answer(id, "Big blades, small prices", "/pictures/banner.png", "/pictures/detail.png"), "application/json");
            else if (id == "IntroBanner")
                res.set_content(Answer(id, "Yard deals today", "/pictures/banner.png", " "), "application/json");
            else if (id == "MenuBoard")
                res.set_content(Answer(id, "Board deals", "/pictures/board.png", " "), "application/json");
            else
                res.set_content(R"({"code":12301})", "application/json");
        });
        // This pattern also matches /trellans/getad, so it must stay after that route: the first
        // matching route answers.
        server.Post("/trellans/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":0})", "application/json");
        });
        server.Get("/pictures/banner.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(Png(6, 2), "image/png"); });
        server.Get("/pictures/detail.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(Png(8, 4), "image/png"); });
        server.Get("/pictures/board.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(Png(4, 4), "image/png"); });
        // The district comes before the postal code, so the client has to pick the component by
        // its type and not take the first.
        server.Get("/geocode", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"OK","results":[{"address_components":[)"
                            R"({"long_name":"Mitte","types":["sublocality"]},{"long_name":"10115","types":["postal_code"]}]}]})",
                            "application/json");
        });
        // A failed start ends SetUp here, and the test body does not run.
        ASSERT_TRUE(server.Start());
        auto& settings = PlatformServices::Get().settings();
        settings.rootUrl = server.Url();
        settings.apiKey = "walk-api-key";
        settings.geocodeUrl = server.Url("/geocode");
        settings.geocodeKey = "walk-geocode-key";
        settings.location = "52.5200,13.4050";
    }
    void TearDown() override {
        // Token and profile are static and outlive the test, so they are cleared to let the next
        // one start signed out.
        WebComms::accessToken.clear();
        CurrentTrellan::ClearTrellan();
        headless.reset();  // closes the client's connections before the server stops
        // The routes use the mutex and adRequests, which are destroyed before the server member,
        // so the server has to be stopped here and not by its destructor.
        server.Stop();
    }
    // A single space stands for "no picture" and is passed on as it is; any other path becomes a
    // full address on the server.
    std::string Answer(const std::string& id, const std::string& text, const std::string& main, const std::string& second) {
        return nlohmann::json{{"code", 12300},
                              {"data", {{"adid", id}, {"Text", text}, {"SponsorURL", "https://sponsor.example/" + id},
                                        {"URL", main == " " ? main : server.Url(main)},
                                        {"URL2", second == " " ? second : server.Url(second)}}}}
            .dump();
    }
    // Returns a copy made under the lock, so a test can loop over it while the server adds more
    // requests.
    std::vector<nlohmann::json> AdRequests() {
        std::lock_guard lock(mutex);
        return adRequests;
    }
    // Steps frames, pausing for the servers' threads, until `done` (bounded).
    bool WaitFor(const std::function<bool()>& done) {
        // At most 1500 frames with a 2 ms pause each, so at least 3 s of real time before giving
        // up. The pause matters because the answers come from other threads, which simulated time
        // does not speed up.
        for (int frame = 0; frame < 1500 && !done(); ++frame) {
            Step(1, kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more so that a condition met by the very last frame still counts.
        return done();
    }
    // Looked up anew on each call because every scene has its own slot at this path. A scene with
    // such a slot must be open, as the result of Find is not checked.
    static InterfaceDynamicAd* Banner() { return GameObject::Find("Canvas/AdSlot")->GetComponent<InterfaceDynamicAd>(); }
    static ExampleOfRendererBasedAd* Board() {
        return GameObject::Find("Sponsor Board/Face")->GetComponent<ExampleOfRendererBasedAd>();
    }
    // Gives -1 while no texture is there, so a wait for a width simply goes on.
    static int Width(const Texture* texture) { return texture ? texture->width() : -1; }
    static std::string Label(const InterfaceDynamicAd* slot) { return slot->label ? slot->label->GetText() : "<none>"; }
    // Press and release get a frame each so that both are seen. The result is true wherever the
    // touch lands, so callers have to check the effect.
    bool TapAt(Vector2 at) {
        input->InjectTouch(1, at, true);
        Step(1, kFrame);
        input->InjectTouch(1, at, false);
        Step(1, kFrame);
        return true;
    }

    engine::testing::LoopbackServer server;
    std::mutex mutex;
    std::vector<nlohmann::json> adRequests;
};

// Follows one sign-in from start to end: defaults, zip code, ads, popup and defaults again. The
// profile carries a different zip code, 98101, so the requests show which of the two was used.
TEST_F(SponsorAdsWalk, ASignedInPlayerSeesTheAdsForTheZipCodeOfTheDevicesPosition) {
    ASSERT_TRUE(Open("MainMenu"));
    InterfaceDynamicAd* banner = Banner();
    // A copy, taken before an ad replaces the label, to compare with after signing out.
    const std::string defaultText = banner->defaultText;
    EXPECT_EQ(Label(banner), defaultText);
    ASSERT_TRUE(WaitFor([] {
        auto* zip = Orvane::Net::GetZipCode::instance.Get();
        return zip && zip->zipCodeFromLocationServices == "10115";
    })) << "the ad manager sets off the location service at start";
    StepSeconds(1.5, kFrame);  // the menu's search for slots is over

    // The profile has arrived (the overlay hands the ads their sign-in).
    WebComms::accessToken = "walk-access-token";
    CurrentTrellan::trid = "p1";
    CurrentTrellan::zipCode = "98101";
    Orvane::Net::PlatformCallbacks::Installed()->AdsLogIn();
    // Width 4 is the board's picture, 6 the banner's main one and 8 its second one; all three have
    // to arrive before the checks go on.
    ASSERT_TRUE(WaitFor([&] {
        return Width(Board()->renderer->sharedMaterial()->mainTexture()) == 4 &&
               Width(banner->loadedMainImage.get()) == 6 && Width(banner->loadedSecondaryImage.get()) == 8;
    }));

    // The set tells which ids were asked for; the next test counts how often.
    std::set<std::string> ids;
    for (const auto& body : AdRequests()) {
        ids.insert(body["adid"].get<std::string>());
        EXPECT_EQ(body["zip"], "10115") << "the position's postal code wins over the profile's";
    }
    EXPECT_EQ(ids, (std::set<std::string>{"MenuBanner", "MenuBoard", "FullScreenAd_A"}))
        << "every id the menu's search found, once each";
    EXPECT_EQ(Label(banner), "Big blades, small prices");
    EXPECT_EQ(Width(banner->image->shownTexture().get()), 6);

    // The banner's button opens the popup with the second picture and the text.
    ASSERT_TRUE(Tap("Canvas/AdSlot"));
    auto* popup = DynamicAdManager::instance->adWindow.Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->showing());
    EXPECT_EQ(popup->descLabel->GetText(), "Big blades, small prices");
    EXPECT_EQ(Width(popup->zoomImage->shownTexture().get()), 8);
    StepSeconds(0.5, kFrame);
    ASSERT_TRUE(Tap("KestravaOverlay/KestravaCanvas/KestravaContainer/SponsorAds/AdPopup/CloseButton"));
    EXPECT_FALSE(popup->showing());

    // A tap on the board in the yard opens it for the board.
    StepSeconds(0.5, kFrame);
    // The board is an object in the yard with no button path to tap, so its position is projected
    // to the screen and touched there.
    const Vector3 onScreen = Camera::main()->WorldToScreenPoint(Board()->transform()->position());
    TapAt({onScreen.x, onScreen.y});
    EXPECT_TRUE(popup->showing());
    EXPECT_EQ(popup->descLabel->GetText(), "Board deals");

    // Signed out: every slot shows its defaults again.
    WebComms::BasicLogout();
    // No frame is stepped after the logout: the slots must be back at their defaults when the call
    // returns.
    EXPECT_EQ(Label(banner), defaultText);
    EXPECT_EQ(Width(Board()->renderer->sharedMaterial()->mainTexture()), Board()->defaultMainImage->width());
}

// Opens menu, intro and menu again in one signed-in run. The second menu has new slot objects, so
// its text can come without a second request only if the ad answers outlive the scene.
TEST_F(SponsorAdsWalk, ScenesOpenedWhileSignedInShowTheirAdsAndAskForEachIdOnce) {
    ASSERT_TRUE(Open("MainMenu"));
    StepSeconds(1.0, kFrame);
    WebComms::accessToken = "walk-access-token";
    CurrentTrellan::trid = "p1";
    Orvane::Net::PlatformCallbacks::Installed()->AdsLogIn();
    ASSERT_TRUE(WaitFor([&] { return Label(Banner()) == "Big blades, small prices"; }));
    StepSeconds(1.8, kFrame);

    ASSERT_TRUE(Tap("Canvas/Start"));
    ASSERT_GE(StepUntilScene("Intro"), 0.0);
    ASSERT_TRUE(CloseFullScreenAd());
    ASSERT_TRUE(WaitFor([&] { return Label(Banner()) == "Yard deals today"; })) << "the intro's own banner";

    // Back in a fresh menu, its new slots show the answers kept, without asking again.
    ASSERT_TRUE(Open("MainMenu"));
    ASSERT_TRUE(WaitFor([&] { return Label(Banner()) == "Big blades, small prices"; }));
    std::map<std::string, int> asked;
    for (const auto& body : AdRequests()) ++asked[body["adid"].get<std::string>()];
    for (const auto& [id, count] : asked) EXPECT_EQ(count, 1) << id;
    // The loop above would also pass with no requests at all; this makes sure that the intro's
    // banner did ask.
    EXPECT_EQ(asked.count("IntroBanner"), 1u);
}

// Nobody signs in here, so the full-screen ad must come up for a signed-out player too. The second
// visit to the intro goes through the game and the pause panel within the same run.
TEST_F(SponsorAdsWalk, TheIntrosFullScreenAdShowsOncePerRun) {
    ASSERT_TRUE(Open("MainMenu"));
    StepSeconds(1.8, kFrame);
    ASSERT_TRUE(Tap("Canvas/Start"));
    ASSERT_GE(StepUntilScene("Intro"), 0.0);
    Step(1, kFrame);
    // The same pointer is used again on the second visit, so the manager has to survive every
    // scene change on the way.
    auto* ads = DynamicAdManager::instance.Get();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->FullScreenAdIsActive());
    EXPECT_TRUE(GlobalData::sawAdThisGame);
    // The button shows within 3 s once the ad is closed, so its absence after 3 s with the ad up
    // means that the intro is being held back.
    StepSeconds(3.0, kFrame);
    EXPECT_EQ(GameObject::Find("Canvas/ScreenButton"), nullptr) << "the intro waits while the ad is up";
    ASSERT_TRUE(CloseFullScreenAd());
    EXPECT_FALSE(ads->FullScreenAdIsActive());
    ASSERT_GE(StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 3.0), 0.0);

    // Into the game, back to the menu through the pause panel, and into the intro again.
    ASSERT_TRUE(Tap("Canvas/ScreenButton"));
    ASSERT_GE(StepUntilScene("Game"), 0.0);
    ASSERT_GE(StepUntil([] { return GameController::instance && GameController::instance->canFail; }, 20.0), 0.0);
    ASSERT_TRUE(Tap("Canvas/GameUI/PauseButton"));
    StepSeconds(0.6, kFrame);
    ASSERT_TRUE(Tap("Canvas/PausePanel/Menu"));
    ASSERT_GE(StepUntilScene("MainMenu"), 0.0);
    StepSeconds(1.8, kFrame);
    ASSERT_TRUE(Tap("Canvas/Start"));
    ASSERT_GE(StepUntilScene("Intro"), 0.0);
    Step(1, kFrame);
    EXPECT_FALSE(ads->FullScreenAdIsActive()) << "the full-screen ad shows once per run";
    // CloseFullScreenAd is not called this time: the button has to appear by itself.
    EXPECT_GE(StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 3.0), 0.0);
}

}  // namespace
