#pragma once
// A headless engine with the HTTP client and a loopback server that serves badge pictures
// ("/pictures/<w>x<h>.png" gives a PNG of that size, "/pictures/broken.png" bytes that are no
// picture, "/pictures/missing.png" a 404). The overlay's static state is reset around each test.

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LoopbackServer.h"
#include "net/CurrentTrellan.h"
#include "overlay/BadgeController.h"
#include "overlay/EventManagerBase.h"

namespace Orvane::Kestrava::testing {

inline std::string PngBytes(int width, int height) {
    std::vector<unsigned char> pixels(size_t(width * height * 4), 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

inline void ResetOverlayState() {
    EventManagerBase::eventVars.clear();
    EventManagerBase::beenInitilized = false;
    EventManagerBase::UIManagerShouldShowBadges = false;
    BadgeController::loadingBadges = false;
    Net::CurrentTrellan::ClearTrellan();
}

class OverlayFixture : public engine::testing::EngineTest {
public:
    OverlayFixture() {
        ResetOverlayState();
        engine().AddSubsystem<engine::HttpClient>();
        server.Get(R"(/pictures/(\d+)x(\d+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(PngBytes(std::stoi(req.matches[1]), std::stoi(req.matches[2])), "image/png");
        });
        server.Get("/pictures/broken.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("this is not a picture", "image/png");
        });
        server.Get("/pictures/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    }
    ~OverlayFixture() override {
        headless.reset();  // closes the client's connections before the server stops
        server.Stop();
        ResetOverlayState();
    }

    void StartServer() { ASSERT_TRUE(server.Start()); }

    // Steps frames, pausing a little for the server's threads, until `done` (bounded).
    bool StepUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            Step();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    size_t QueueSize() { return BadgeController::instance ? BadgeController::instance->currentBadgesQueue.size() : 0; }

    // A badge entry of an event answer.
    static std::string BadgeEntry(const std::string& title, const std::string& image) {
        return R"({"badge":{"title":")" + title + R"(","description":")" + title + R"( desc","title_sp":")" + title +
               R"( es","description_sp":")" + title + R"( desc es","image":")" + image + R"("}})";
    }

    engine::testing::LoopbackServer server;
};

}  // namespace Orvane::Kestrava::testing
