// The client against a server that misbehaves: time-outs, a connection reset in the middle of
// the body, error statuses, a body that is not JSON, a 10 MB body, one that drips in slowly,
// one larger than the client takes, and a server that goes away in the middle of the queue.
// Whatever happens, every call is answered exactly once, the queue never stalls, and no
// transfer is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "net/tests/PlatformServiceFixture.h"

namespace Orvane::Net {
namespace {

using namespace std::chrono_literals;

constexpr size_t kBigBody = 10u << 20;

class NetworkFaultsTest : public testing::PlatformServiceTest {
public:
    NetworkFaultsTest() {
        auto& s = faults.server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":0})", "application/json");
        });
        s.Post("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":0})", "application/json");
        });
        s.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
            while (!stop) std::this_thread::sleep_for(5ms);
            res.set_content("{}", "application/json");
        });
        // Announces 1000 bytes, sends 100 and drops the connection.
        s.Post("/reset", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write(std::string(100, ' ').data(), 100);
                return true;
            });
        });
        for (int status : {204, 401, 500})
            s.Post("/status/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
                res.status = status;
                if (status != 204) res.set_content(R"({"code":1,"message":"no"})", "application/json");
            });
        s.Post("/notjson", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        });
        s.Post("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kBigBody, 'x'), "application/octet-stream");
        });
        // 16 bytes every 20 ms for up to 10 s: longer than the time-out in frame time.
        s.Post("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                if (stop || offset > 8000) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(20ms);
                return sink.write("0123456789abcdef", 16);
            });
        });
        // More than the client keeps (64 MB), streamed without holding it in memory.
        s.Post("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 static const std::string chunk(1u << 20, 'y');
                                                 if (stop || offset > (80u << 20)) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        EXPECT_TRUE(faults.Start());
        Settings().rootUrl = faults.Url();
        Settings().apiKey = testing::kTestApiKey;
        AWSWrapper::timeOut = 3.0f;
        AWSWrapper::onApiCallFinished.Add([this](const AWSResponseModel& r) { answers[r.apiHash].push_back(r); });
    }
    ~NetworkFaultsTest() override {
        stop = true;
        headless.reset();
        faults.Stop();
    }

    std::string Call(const std::string& path) { return AWSWrapper::ApiCall(AWSRequestModel(path, "", {}, "", "POST")); }
    // Frames of 10 ms of game time each, with at least 2 ms of wall time for the server: a
    // good answer has 300 frames (0.6 s or more) before the 3 s time-out, even on a busy machine.
    bool RunUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 20000 && !done(); ++frame) {
            Step(1, 0.01);
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    bool Idle() {
        AWSWrapper* host = AWSWrapper::instance.Get();
        return engine::HttpClient::Get()->activeCount() == 0 &&
               (!host || (!host->apiRoutine && host->apiQueue.empty()));
    }

    engine::testing::LoopbackServer faults;
    std::atomic<bool> stop{false};
    std::map<std::string, std::vector<AWSResponseModel>> answers;
};

TEST_F(NetworkFaultsTest, EveryFaultIsAnsweredOnceAndTheQueueGoesOn) {
    struct Case {
        const char* path;
        bool timeout;
        int status;  // expected when not a time-out
    };
    const Case cases[] = {
        {"/ok", false, 200},         {"/hold", true, -1},         {"/status/401", false, 401},
        {"/status/500", false, 500}, {"/status/204", false, 204}, {"/notjson", false, 200},
        {"/big", false, 200},        {"/drip", true, -1},         {"/ok", false, 200},
    };
    std::vector<std::string> hashes;
    for (const Case& c : cases) hashes.push_back(Call(c.path));
    const std::string reset = Call("/reset");
    const std::string endless = Call("/endless");
    const std::string last = Call("/ok");

    ASSERT_TRUE(RunUntil([&] { return answers.size() == hashes.size() + 3 && Idle(); }))
        << answers.size() << " of " << hashes.size() + 3 << " answered";
    for (size_t i = 0; i < hashes.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_EQ(answers[hashes[i]].size(), 1u);
        const AWSResponseModel& answer = answers[hashes[i]][0];
        EXPECT_EQ(answer.isTimeout, cases[i].timeout);
        EXPECT_EQ(answer.GetStatusCode(), cases[i].status);
    }
    EXPECT_EQ(answers[hashes[6]][0].apiResponse.size(), kBigBody);
    EXPECT_EQ(answers[hashes[5]][0].apiResponse.rfind("<html>", 0), 0u);
    // Cut short or too long: one answer, never more than the client keeps.
    for (const std::string& hash : {reset, endless}) {
        ASSERT_EQ(answers[hash].size(), 1u);
        EXPECT_LE(answers[hash][0].apiResponse.size(), size_t(64u << 20));
    }
    EXPECT_LT(answers[reset][0].apiResponse.size(), 1000u);
    ASSERT_EQ(answers[last].size(), 1u);
    EXPECT_EQ(answers[last][0].GetStatusCode(), 200);
    EXPECT_EQ(engine::HttpClient::Get()->activeCount(), 0u) << "abandoned transfers are gone";
}

TEST_F(NetworkFaultsTest, AServerThatGoesAwayMidQueueLeavesEveryCallAnsweredOnce) {
    std::vector<std::string> hashes;
    hashes.reserve(9);
    for (int i = 0; i < 6; ++i) hashes.push_back(Call("/ok"));
    ASSERT_TRUE(RunUntil([&] { return answers.size() >= 2; }));
    faults.Stop();
    for (int i = 0; i < 3; ++i) hashes.push_back(Call("/ok"));
    ASSERT_TRUE(RunUntil([&] { return answers.size() == hashes.size() && Idle(); }));
    int through = 0;
    for (const std::string& hash : hashes) {
        ASSERT_EQ(answers[hash].size(), 1u);
        through += !answers[hash][0].isTimeout;
    }
    EXPECT_GE(through, 2);
    EXPECT_TRUE(answers[hashes.back()][0].isTimeout) << "sent after the server went away";
}

}  // namespace
}  // namespace Orvane::Net
