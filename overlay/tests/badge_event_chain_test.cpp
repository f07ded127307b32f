// The badge event's road through the backend calls: a game registration answer sends the badge
// event, the platform's answer awards badges, and they are queued with their pictures.

#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "net/WebComms.h"
#include "overlay/GameEventCallbacks.h"
#include "overlay/tests/OverlayFixture.h"

namespace Orvane::Kestrava {
namespace {

using engine::PlayerPrefs;
using Net::WebComms;

// The overlay controller's handlers are not part of this test; only the game events are real.
class TestCallbacks final : public GameEventCallbacks {
public:
    void HandleLoginRequestResponse(bool, int, int) override {}
    void HandleGetProfileResponse(bool, int, int) override {}
    void HandleRequestRefreshTokenResponse(bool, int, int) override {}
    void EmailSentSuccessfully() override {}
    void EmailFailed() override {}
    void AdsLogIn() override {}
    void AdsLogOut() override {}
    void ProcessAdReturnData(const nlohmann::json&) override {}
};

// Plays the platform's side of the chain. The request handlers run on the server's threads, so the
// recorded bodies and keys are guarded by the mutex.
class BadgeEventChainTest : public testing::OverlayFixture {
public:
    BadgeEventChainTest() {
        server.Post("/trellans/registergame", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":10700})", "application/json");
        });
        server.Post("/trellans/event", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            eventBodies.push_back(req.body);
            apiKeys.push_back(req.get_header_value("x-api-key"));
            // Both kinds of event arrive at the same address, so the body decides the answer: a
            // badge event earns the two awards, while another event gets a bare success code
            // without data.
            const bool badgeEvent = req.body.find("bronzeBadgeChange") != std::string::npos;
            res.set_content(badgeEvent ? awardAnswer : R"({"code":10800})", "application/json");
        });
        StartServer();
        auto& settings = engine::PlatformServices::Get().settings();
        // Set after the server has started, because its address is not known earlier; the same
        // holds for the picture addresses in the award answer.
        settings.rootUrl = server.Url();
        settings.apiKey = "test-api-key";
        awardAnswer = R"({"code":10800,"data":[)" + BadgeEntry("Bronze", server.Url("/pictures/2x2.png")) + "," +
                      BadgeEntry("Gold", server.Url("/pictures/5x1.png")) + "]}";
        Net::PlatformCallbacks::Install(&callbacks);
        WebComms::accessToken = "access-token-value";
        Net::CurrentTrellan::trid = "p1";
    }
    ~BadgeEventChainTest() override {
        // The installed pointer refers to a member of this test, so it is withdrawn before that
        // member is destroyed. The clearing below is needed because WebComms keeps its state in
        // statics, which would carry over into the next test.
        Net::PlatformCallbacks::Install(nullptr);
        WebComms::UnInit();
        WebComms::accessToken.clear();
        WebComms::eventHash.clear();
        WebComms::registerHash.clear();
        WebComms::gameDataHash.clear();
    }
    // Returns a copy made under the lock, so a test can examine it while the server goes on
    // recording.
    std::vector<std::string> EventBodies() {
        std::lock_guard lock(mutex);
        return eventBodies;
    }

    TestCallbacks callbacks;
    std::mutex mutex;
    std::vector<std::string> eventBodies;
    std::vector<std::string> apiKeys;
    std::string awardAnswer;
};

TEST_F(BadgeEventChainTest, RegistrationSendsTheBadgeEventAndItsAwardsAreQueuedWithPictures) {
    // Comes before the registration, because the badge event that follows the registration answer
    // reports the badge state held by then.
    EventManagerBase::GiveSilverBadge();
    WebComms::RegisterGame();
    ASSERT_TRUE(StepUntil([&] { return QueueSize() == 2; }));

    const auto bodies = EventBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Parsing with exceptions off gives a discarded value for bad input, which the next check
    // reports together with the body. The ordered type keeps the members as sent, so "event" stays
    // ahead of "data" in the dump compared below; the plain type would sort them.
    const auto body = nlohmann::ordered_json::parse(bodies[0], nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << bodies[0];
    EXPECT_EQ(body["accessToken"], "access-token-value");
    EXPECT_EQ(body["game"], "orvanegames.tessvale");
    // The event reports all three badges, not just the one given: silver is true, bronze and gold
    // are false.
    EXPECT_EQ(body["events"].dump(), R"([{"event":"bronzeBadgeChange","data":{"bronzeBadgeCompleted":false}},)"
                                     R"({"event":"silverBadgeChange","data":{"silverBadgeCompleted":true}},)"
                                     R"({"event":"goldBadgeChange","data":{"goldBadgeCompleted":false}}])");
    {
        // apiKeys is read directly here, not through a copying getter, so the test takes the lock
        // itself.
        std::lock_guard lock(mutex);
        EXPECT_EQ(apiKeys[0], "test-api-key");
    }

    const auto& queue = BadgeController::instance->currentBadgesQueue;
    for (const auto& badge : queue) EXPECT_TRUE(badge->image) << badge->title;
    EXPECT_TRUE(EventManagerBase::GetShouldShowBadges());
    // The access token went out in the request body, yet it must not appear in a log line.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("access-token-value"), std::string::npos) << line;
}

TEST_F(BadgeEventChainTest, ScoreEventCarriesTheGradeAsAString) {
    EventManagerBase::SendDataEvent("scoreUpdate", {{"rating", "Perfect"}});
    // Waits for the server to have recorded the request, which may be before the client has
    // handled the answer; hence the extra frames further down.
    ASSERT_TRUE(StepUntil([&] { return EventBodies().size() == 1; }));
    const auto body = nlohmann::json::parse(EventBodies()[0], nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << EventBodies()[0];
    EXPECT_EQ(body["events"][0]["event"], "scoreUpdate");
    // The grade is given as "Perfect" and must arrive in lower case.
    EXPECT_EQ(body["events"][0]["data"]["rating"], "perfect");
    Step(3);
    EXPECT_EQ(QueueSize(), 0u);  // a game-data answer is never looked at
}

}  // namespace
}  // namespace Orvane::Kestrava
