#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/AtomicFile.h"
#include "engine/core/Scene.h"
#include "net/tests/PlatformServiceFixture.h"

namespace Orvane::Net {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class RequestCacheTest : public testing::PlatformServiceTest {
protected:
    RequestCacheTest() {
        AWSWrapper::isCache = true;
        AWSWrapper::isLog = true;
    }
    std::filesystem::path CacheFile() const { return headless->dataDir() / "request-cache.json"; }
    std::filesystem::path RejectedFile() const { return headless->dataDir() / "request-cache.rejected"; }

    // The non-blank lines of a file.
    static std::vector<std::string> Lines(const std::filesystem::path& path) {
        std::vector<std::string> lines;
        const auto text = engine::ReadTextFile(path);
        if (!text) return lines;
        size_t start = 0;
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            if (end > start) lines.push_back(text->substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::vector<std::string> CachedHashes() {
        std::vector<std::string> hashes;
        for (const auto& line : Lines(CacheFile()))
            hashes.push_back(nlohmann::json::parse(line).value("shadowHash", "?"));
        return hashes;
    }
    static AWSRequestModel Marked(const std::string& path, const std::string& payload) {
        return AWSRequestModel(
            path, "", HeaderTable::Map{{"content-type", "application/json"}, {"x-api-key", testing::kTestApiKey}},
            payload, "POST", true);
    }
    // Writes a request straight into the cache, as a failed send would.
    void Cache(const std::string& hash, const std::string& path) {
        AWSRequestModel request = Marked(path, "{\"id\":\"" + hash + "\"}");
        request.shadowHash = hash;
        AWSWrapper::instance->CacheRequest(request);
    }
    std::vector<std::string> ReceivedIds() {
        std::vector<std::string> ids;
        for (const auto& r : Requests()) {
            auto body = nlohmann::json::parse(r.body, nullptr, false);
            if (body.is_object() && body.contains("id")) ids.push_back(body["id"].get<std::string>());
        }
        return ids;
    }
};

TEST_F(RequestCacheTest, ThreeFailedMarkedRequestsGiveThreeLinesInTheGivenFormat) {
    AWSWrapper::minRetryTime = 1000.0f;  // the resend sequence holds its first request and waits
    AWSWrapper::rootUrl = RefusingUrl();
    Settings().apiKey = testing::kTestApiKey;
    int finished = 0;
    AWSWrapper::onApiCallFinished.Add([&](const AWSResponseModel& r) { finished += r.isTimeout && r.isCached; });
    std::vector<std::string> hashes;
    hashes.reserve(3);
    for (int i = 0; i < 3; ++i)
        hashes.push_back(AWSWrapper::ApiCall(Marked("/event", "{\"note\":\"say \\\"hi\\\" C:\\\\dir\"}")));
    ASSERT_TRUE(StepUntil([&] { return finished == 3; }));
    StepUntilIdle();
    // The first one is in the resend sequence's hands; the others are on file.
    EXPECT_THAT(CachedHashes(), ElementsAre(hashes[1], hashes[2]));

    // The host dies with its scene: the request it held goes back to the file, nothing is lost.
    engine().DestroySceneObjects();
    Step();
    EXPECT_FALSE(AWSWrapper::instance);
    EXPECT_THAT(CachedHashes(), ElementsAre(hashes[1], hashes[2], hashes[0]));

    const auto lines = Lines(CacheFile());
    const auto line = nlohmann::ordered_json::parse(lines[0]);
    std::vector<std::string> members;
    for (const auto& [key, value] : line.items()) members.push_back(key);
    EXPECT_THAT(members, ElementsAre("apiUrl", "apiParameters", "apiPayload", "apiMethod", "isCached",
                                     "apiHeaderShadow", "shadowHash", "basicGETOverrideURL"));
    EXPECT_EQ(line["apiUrl"], "/event");
    EXPECT_EQ(line["apiPayload"], "{\"note\":\"say \\\"hi\\\" C:\\\\dir\"}");
    EXPECT_EQ(line["isCached"], true);
    EXPECT_EQ(line["apiHeaderShadow"], R"({"keys":["content-type"],"vals":["application/json"]})");
    for (const auto& l : lines)
        EXPECT_EQ(l.find(testing::kTestApiKey), std::string::npos) << "the key is never on disk";
}

TEST_F(RequestCacheTest, AResendRemovesItsLineAndAFailingResendMovesItsLineToTheEnd) {
    StartService();
    // Frame time is stepped finely, so that only the held answer runs past the time-out
    // (10 s of frame time is a thousand frames: ample for a loaded machine's loopback).
    AWSWrapper::timeOut = 10.0f;
    SetAnswer("/slow", 200, R"({"code":1})", /*hold=*/true);
    // h3's answer is held too, so that its resend is still under way when the file is read:
    // an answer that is let through can arrive, and the sequence take h1 off the file again,
    // in the very frame in which the server first sees h3.
    SetAnswer("/late", 200, R"({"code":0})", /*hold=*/true);
    AWSWrapper::CreateInstance();
    Cache("h1", "/slow");
    Cache("h2", "/ok");
    Cache("h3", "/late");
    ASSERT_THAT(CachedHashes(), ElementsAre("h1", "h2", "h3"));

    // Any finished call starts the resend sequence.
    AWSWrapper::ApiCall(AWSRequestModel("/kick", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return ReceivedIds().size() == 3; }, 0.01));
    // h1 timed out and went to the back; h2 went through; h3 is being resent.
    EXPECT_THAT(ReceivedIds(), ElementsAre("h1", "h2", "h3"));
    EXPECT_THAT(CachedHashes(), ElementsAre("h1"));
    EXPECT_TRUE(log.Contains("AWSWrapper: cached API call with hash h1 timed out"));
    EXPECT_TRUE(log.Contains("AWSWrapper: cached API call with hash h2 made successful"));
    EXPECT_FALSE(log.Contains("AWSWrapper: cached API call with hash h3"));
    // Resends carry the key again.
    EXPECT_EQ(Requests().back().Header("x-api-key"), testing::kTestApiKey);

    release = true;
    ASSERT_TRUE(StepUntil([&] { return ReceivedIds().size() == 4 && !AWSWrapper::instance->cacheRoutine; }, 0.01));
    EXPECT_TRUE(log.Contains("AWSWrapper: cached API call with hash h3 made successful"));
    EXPECT_EQ(ReceivedIds().back(), "h1");
    EXPECT_TRUE(log.Contains("AWSWrapper: cached API call with hash h1 made successful"));
    EXPECT_TRUE(CachedHashes().empty());
}

TEST_F(RequestCacheTest, ARequestWhoseResendIsInterruptedIsNotLost) {
    StartService();
    AWSWrapper::timeOut = 10.0f;
    SetAnswer("/late", 200, R"({"code":0})", /*hold=*/true);
    AWSWrapper::CreateInstance();
    const std::filesystem::path sending = AWSWrapper::instance->SendingCacheFilePath();
    EXPECT_EQ(sending, headless->dataDir() / "request-cache.sending");
    Cache("h1", "/late");
    Cache("h2", "/ok");
    AWSWrapper::ApiCall(AWSRequestModel("/kick", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return ReceivedIds().size() == 1; }, 0.01));

    // h1 is on its way: off the cache file, but kept in the sending file. A SIGKILL now would
    // leave these two files.
    EXPECT_THAT(CachedHashes(), ElementsAre("h2"));
    const auto cacheAtKill = engine::ReadTextFile(CacheFile());
    const auto sendingAtKill = engine::ReadTextFile(sending);
    ASSERT_TRUE(cacheAtKill && sendingAtKill);
    EXPECT_THAT(*sendingAtKill, HasSubstr("\"shadowHash\":\"h1\""));

    release = true;
    ASSERT_TRUE(StepUntil([&] { return !AWSWrapper::instance->cacheRoutine; }, 0.01));
    EXPECT_FALSE(std::filesystem::exists(sending)) << "a finished resend leaves no sending file";
    EXPECT_TRUE(CachedHashes().empty());

    // The next start after the kill: the interrupted request is back at the front.
    engine::Destroy(AWSWrapper::instance->gameObject());
    Step();
    ASSERT_TRUE(engine::WriteFileAtomically(CacheFile(), *cacheAtKill));
    ASSERT_TRUE(engine::WriteFileAtomically(sending, *sendingAtKill));
    AWSWrapper::CreateInstance();
    EXPECT_THAT(CachedHashes(), ElementsAre("h1", "h2"));
    EXPECT_FALSE(std::filesystem::exists(sending));

    // Killed after the failed resend put it back at the end: it is not added twice.
    engine::Destroy(AWSWrapper::instance->gameObject());
    Step();
    ASSERT_TRUE(engine::WriteFileAtomically(CacheFile(), *cacheAtKill + *sendingAtKill));
    ASSERT_TRUE(engine::WriteFileAtomically(sending, *sendingAtKill));
    AWSWrapper::CreateInstance();
    EXPECT_THAT(CachedHashes(), ElementsAre("h2", "h1"));
    EXPECT_FALSE(std::filesystem::exists(sending));
}

TEST_F(RequestCacheTest, ALineThatDoesNotReadBackIsKeptAsideAndTheRestAreResent) {
    StartService();
    AWSWrapper::CreateInstance();
    ASSERT_TRUE(engine::WriteFileAtomically(CacheFile(), "not json at all\n\n"));
    Cache("h2", "/ok");
    ASSERT_TRUE(engine::WriteFileAtomically(CacheFile(), *engine::ReadTextFile(CacheFile()) + "{\"apiUrl\":5}\n"));

    AWSWrapper::ApiCall(AWSRequestModel("/kick", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return !ReceivedIds().empty() && !AWSWrapper::instance->cacheRoutine; }, 0.05));
    EXPECT_THAT(ReceivedIds(), ElementsAre("h2"));
    EXPECT_TRUE(Lines(CacheFile()).empty());
    EXPECT_THAT(Lines(RejectedFile()), ElementsAre("not json at all", "{\"apiUrl\":5}"));
    EXPECT_EQ(log.Count("of the request cache does not read back"), 2u);
}

TEST_F(RequestCacheTest, WithCachingOffNothingIsWrittenAndTheResendSequenceEndsAtOnce) {
    AWSWrapper::isCache = false;
    AWSWrapper::rootUrl = RefusingUrl();
    int finished = 0;
    AWSWrapper::onApiCallFinished.Add([&](const AWSResponseModel&) { ++finished; });
    AWSWrapper::ApiCall(Marked("/event", "{}"));
    ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
    StepUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    EXPECT_FALSE(AWSWrapper::instance->cacheRoutine);
}

TEST(AWSRequestModelTest, ALineReadsBackIntoTheSameRequest) {
    AWSRequestModel request("/p", "?q=1", HeaderTable::Map{{"a", "1"}, {"b", "quote \" and \\"}}, "{\"x\":\"\\\\\"}",
                            "POST", true, "");
    request.shadowHash = "abc";
    const std::string line = request.ToJsonLine();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto back = AWSRequestModel::FromJsonLine(line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->apiUrl, "/p");
    EXPECT_EQ(back->apiParameters, "?q=1");
    EXPECT_EQ(back->apiPayload, request.apiPayload);
    EXPECT_EQ(back->shadowHash, "abc");
    EXPECT_TRUE(back->isCached);
    ASSERT_EQ(back->apiHeader.dict.size(), 2u);
    EXPECT_EQ(back->apiHeader.dict.find("b")->second, "quote \" and \\");

    std::string error;
    EXPECT_FALSE(AWSRequestModel::FromJsonLine(R"({"apiHeaderShadow":"{broken"})", &error));
    EXPECT_THAT(error, HasSubstr("apiHeaderShadow"));
    EXPECT_FALSE(AWSRequestModel::FromJsonLine("[1,2]"));
}

}  // namespace
}  // namespace Orvane::Net
