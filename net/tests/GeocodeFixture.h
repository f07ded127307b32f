#pragma once
// A headless engine with the HTTP client, pointed at a loopback reverse-geocoding service whose
// answer the test sets and which records the queries it received.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LoopbackServer.h"
#include "net/GetZipCode.h"

namespace Orvane::Net::testing {

inline std::string GeocodeAnswer(const std::string& postalCode) {
    return R"({"status":"OK","results":[{"address_components":[{"long_name":")" + postalCode +
           R"(","short_name":"x","types":["postal_code"]}]}]})";
}

class GeocodeFixture : public engine::testing::EngineTest {
public:
    struct Query {
        std::string latlng;
        std::string key;
    };

    GeocodeFixture() {
        engine().AddSubsystem<engine::HttpClient>();
        server.Get("/geocode", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            queries.push_back({req.get_param_value("latlng"), req.get_param_value("key")});
            res.status = answerStatus;
            res.set_content(answerBody, "application/json");
        });
        EXPECT_TRUE(server.Start());
        auto& settings = engine::PlatformServices::Get().settings();
        settings.geocodeUrl = server.Url("/geocode");
        settings.geocodeKey = "test-geocode-key";
    }
    ~GeocodeFixture() override {
        headless.reset();  // closes the client's connections before the server stops
        server.Stop();
    }

    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex);
        answerStatus = status;
        answerBody = std::move(body);
    }
    std::vector<Query> Queries() {
        std::lock_guard lock(mutex);
        return queries;
    }

    // Steps frames, pausing a little for the server's threads, until `done` (bounded).
    bool StepUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Runs until no HTTP transfer is left and one more frame has let the lookup read it.
    bool StepUntilIdle() {
        Step();
        const bool idle = StepUntil([] { return engine::HttpClient::Get()->activeCount() == 0; });
        Step(2);
        return idle;
    }

    GetZipCode* MakeLookup() { return engine::GameObject::Create("KestravaContainer")->AddComponent<GetZipCode>(); }

    engine::testing::LoopbackServer server;
    std::mutex mutex;
    std::vector<Query> queries;
    int answerStatus = 200;
    std::string answerBody = GeocodeAnswer("94103");
};

}  // namespace Orvane::Net::testing
