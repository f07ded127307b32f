#pragma once
// A headless engine with the HTTP client, pointed at a loopback stand-in for the platform's REST
// service. Each path answers as the test sets it (status, body, held until released); every
// request is recorded. The overlay's handlers are a recording PlatformCallbacks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "engine/platform/ServiceSettings.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LoopbackServer.h"
#include "net/APIErrorMessages.h"
#include "net/AWSWrapper.h"
#include "net/CurrentTrellan.h"
#include "net/PlatformCallbacks.h"
#include "net/WebComms.h"

namespace Orvane::Net::testing {

inline constexpr const char* kTestApiKey = "test-api-key-0123456789";

// Records every call as text, e.g. "HandleLoginRequestResponse(false,200,10500)"; optional hooks
// play the overlay's part in the sign-in chain.
class RecordingCallbacks final : public PlatformCallbacks {
public:
    std::vector<std::string> calls;
    std::vector<std::string> eventAnswers;
    std::vector<nlohmann::json> adData;
    std::function<void(bool, int, int)> onLogin;
    std::function<void()> onSendBadgeEvent;

    void HandleLoginRequestResponse(bool t, int s, int c) override {
        calls.push_back(fmt::format("HandleLoginRequestResponse({},{},{})", t, s, c));
        if (onLogin) onLogin(t, s, c);
    }
    void HandleGetProfileResponse(bool t, int s, int c) override {
        calls.push_back(fmt::format("HandleGetProfileResponse({},{},{})", t, s, c));
    }
    void HandleRequestRefreshTokenResponse(bool t, int s, int c) override {
        calls.push_back(fmt::format("HandleRequestRefreshTokenResponse({},{},{})", t, s, c));
    }
    void EmailSentSuccessfully() override { calls.push_back("EmailSentSuccessfully"); }
    void EmailFailed() override { calls.push_back("EmailFailed"); }
    void AdsLogIn() override { calls.push_back("AdsLogIn"); }
    void AdsLogOut() override { calls.push_back("AdsLogOut"); }
    void ProcessAdReturnData(const nlohmann::json& data) override {
        calls.push_back("ProcessAdReturnData");
        adData.push_back(data);
    }
    void SendBadgeEvent() override {
        calls.push_back("SendBadgeEvent");
        if (onSendBadgeEvent) onSendBadgeEvent();
    }
    void ParseEventReturnData(const std::string& jsonData) override {
        calls.push_back("ParseEventReturnData");
        eventAnswers.push_back(jsonData);
    }
};

class PlatformServiceTest : public engine::testing::EngineTest {
public:
    struct Answer {
        int status = 200;
        std::string body = R"({"code":0})";
        bool hold = false;  // keep the answer back until release (or teardown)
    };
    struct Received {
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers;  // names in lower case
        bool Has(const std::string& name) const { return headers.count(name) > 0; }
        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? "" : it->second;
        }
    };

    PlatformServiceTest() {
        ResetClientState();
        engine().AddSubsystem<engine::HttpClient>();
        PlatformCallbacks::Install(&callbacks);
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            {
                std::lock_guard lock(mutex);
                Received received{req.path, req.body, {}};
                for (const auto& [name, value] : req.headers) {
                    std::string lower = name;
                    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
                    received.headers.emplace(lower, value);
                }
                requests.push_back(std::move(received));
                answer = answers.count(req.path) ? answers[req.path] : Answer{};
            }
            // No wall-clock limit: a held answer ends only on release or teardown, so whether a
            // transfer times out depends on frame time alone, however slow the machine.
            while (answer.hold && !release && !tearingDown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        };
        server.server().Get(R"(/.*)", handler);
        server.server().Post(R"(/.*)", handler);
    }
    ~PlatformServiceTest() override {
        tearingDown = true;
        PlatformCallbacks::Install(nullptr);
        headless.reset();  // closes the client's connections before the server stops
        server.Stop();
        ResetClientState();
    }

    static void ResetClientState() {
        WebComms::UnInit();
        AWSWrapper::onApiCallFinished.Clear();
        AWSWrapper::rootUrl.clear();
        AWSWrapper::apiKey.clear();
        AWSWrapper::isUseApiKey = true;
        AWSWrapper::timeOut = 30.0f;
        AWSWrapper::isCache = false;
        AWSWrapper::cacheFileName = "request-cache";
        AWSWrapper::minRetryTime = 1.0f;
        AWSWrapper::maxRetryTime = 64.0f;
        AWSWrapper::isLog = false;
        WebComms::accessToken.clear();
        WebComms::refreshToken.clear();
        WebComms::accessTokenExpireTime.clear();
        WebComms::refreshTokenExpireTime.clear();
        for (auto* hash : {&WebComms::authHash, &WebComms::profileHash, &WebComms::registerHash, &WebComms::eventHash,
                           &WebComms::gameDataHash, &WebComms::refreshHash, &WebComms::certificateHash})
            hash->clear();
        WebComms::adHashStringMap.clear();
        WebComms::loginCode = WebComms::getProfileCode = WebComms::registerGameCode = WebComms::eventCode = 0;
        WebComms::loggingIn = false;
        CurrentTrellan::ClearTrellan();
        engine::detail::ResetPlatformServiceNotice();
    }

    engine::ServiceSettings& Settings() { return engine::PlatformServices::Get().settings(); }

    // Starts the server and points the service settings at it.
    void StartService() {
        ASSERT_TRUE(server.Start());
        Settings().rootUrl = server.Url();
        Settings().apiKey = kTestApiKey;
    }

    void SetAnswer(const std::string& path, int status, std::string body, bool hold = false) {
        std::lock_guard lock(mutex);
        answers[path] = Answer{status, std::move(body), hold};
    }
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const auto& r : Requests()) paths.push_back(r.path);
        return paths;
    }

    // Steps frames, pausing a little between them for the server's threads, until `done` (bounded).
    bool StepUntil(const std::function<bool()>& done, double dt = 1.0 / 60.0) {
        for (int frame = 0; frame < 3000 && !done(); ++frame) {
            Step(1, dt);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Runs until the queue is idle and no transfer is left (bounded).
    bool StepUntilIdle() {
        return StepUntil([] {
            AWSWrapper* host = AWSWrapper::instance.Get();
            return engine::HttpClient::Get()->activeCount() == 0 && (!host || !host->apiRoutine);
        });
    }

    // A URL on which nothing listens: a server that has come and gone.
    static std::string RefusingUrl() {
        engine::testing::LoopbackServer gone;
        EXPECT_TRUE(gone.Start());
        std::string url = gone.Url();
        gone.Stop();
        return url;
    }

    // No captured line may carry any of these values.
    void ExpectNotLogged(const std::vector<std::string>& secrets) {
        for (const auto& line : log.Lines())
            for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    engine::testing::LoopbackServer server;
    RecordingCallbacks callbacks;
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::vector<Received> requests;
    std::atomic<bool> release{false};
    std::atomic<bool> tearingDown{false};
};

}  // namespace Orvane::Net::testing
