#pragma once
// The platform service on a fresh store in a temporary folder, with a clock the test sets and
// a cheap password cost, optionally served over HTTP on a free loopback port.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/testing/TempDir.h"
#include "platform/core/HttpFront.h"
#include "platform/core/Log.h"
#include "platform/core/Outbox.h"
#include "platform/core/Pictures.h"
#include "platform/core/PlatformService.h"
#include "platform/core/SqliteStore.h"

namespace devplatform::testing {

inline constexpr const char* kApiKey = "platform-test-key-0123456789";
inline constexpr const char* kGame = "orvanegames.tessvale";
inline constexpr const char* kPassword = "correct horse 9";

// Drawing the pictures takes a moment: one library for the whole test binary.
inline const PictureLibrary& SharedPictures() {
    static const PictureLibrary pictures;
    return pictures;
}

// The service and its parts; a test fixture derives from this beside its ::testing::Test base.
class PlatformInstance {
public:
    PlatformInstance()
        : store(folder / "platform.db"),
          hasher(PasswordCost{1, 8192}),
          outbox(folder / "outbox"),
          service(store, hasher, outbox, ServiceOptions{.publicUrl = "http://platform.test"},
                  [this] { return now.load(); }) {
        EXPECT_TRUE(InitCrypto());
        log::SetSink([this](std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
    }
    ~PlatformInstance() {
        if (server) server->Stop();
        log::SetSink({});
    }

    // Creates an account and returns its player id.
    std::string AddAccount(const std::string& email, const std::string& first = "Ana",
                           const std::string& zip = "10001") {
        const auto created = service.CreateAccount({email, kPassword, first, "Lee", zip});
        EXPECT_EQ(created.outcome, PlatformService::CreateOutcome::Created) << created.reason;
        return created.trid;
    }
    // Signs in and returns the answer's data (accessToken, refreshToken, ...).
    nlohmann::json SignIn(const std::string& email, const std::string& password = kPassword) {
        const Answer answer = service.Login({{"email", email}, {"password", password}});
        EXPECT_EQ(answer.code, 10500) << answer.ToJson().dump();
        return answer.data;
    }

    // Serves the service over HTTP on a free port.
    void Serve(ServerOptions options = {}) {
        options.port = 0;
        options.apiKey = kApiKey;
        options.keepAliveSeconds = 1;
        server = std::make_unique<PlatformServer>(service, SharedPictures(), options);
        ASSERT_TRUE(server->Start());
    }
    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    std::string Url() const { return server ? server->Url() : std::string(); }

    engine::testing::TempDir folder{"platform"};
    std::atomic<std::int64_t> now{1'800'000'000};
    SqliteStore store;
    PasswordHasher hasher;
    Outbox outbox;
    PlatformService service;
    std::unique_ptr<PlatformServer> server;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

class ServiceTest : public ::testing::Test, public PlatformInstance {};

}  // namespace devplatform::testing
