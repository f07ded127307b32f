/*
 * Runs API calls through the static AWSWrapper against the fixture's test server and checks both
 * what the server receives and what the subscribed handlers are given. ApiCall only queues a
 * request and returns its hash. The response reaches onApiCallFinished while the test steps
 * frames, so a test first subscribes, then calls, then steps until the expected number of
 * responses has arrived. The hash ties a response back to its call. The wrapper's settings, such
 * as rootUrl, timeOut and isLog, are static and shared by whatever calls follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Time.h"
#include "net/tests/PlatformServiceFixture.h"

namespace Orvane::Net {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AWSWrapperTest : public testing::PlatformServiceTest {
protected:
    // Subscribes a handler that keeps every response.
    void Collect() {
        // The handler captures this, so the subscription must not outlive the test object.
        AWSWrapper::onApiCallFinished.Add([this](const AWSResponseModel& r) { responses.push_back(r); });
    }
    // Holds responses in the order they were delivered. Calls are handled one at a time, so index
    // i belongs to the i-th call finished.
    std::vector<AWSResponseModel> responses;
};

TEST_F(AWSWrapperTest, PostCarriesOneContentTypeTheKeyAndAnEmptyBodyAsBraces) {
    StartService();
    Collect();
    // The answer is registered for the bare path; the "?a=1" of the request is not part of the
    // path the server reports below.
    SetAnswer("/thing", 200, R"({"code":1})");
    // The caller's table spells content-type in lower case with another value.
    AWSRequestModel request("/thing", "?a=1", HeaderTable::Map{{"content-type", "text/plain"}, {"x-other", "o"}}, "",
                            "POST");
    const std::string hash = AWSWrapper::ApiCall(request);
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 1; }));

    ASSERT_EQ(Requests().size(), 1u);
    const auto received = Requests()[0];
    EXPECT_EQ(received.path, "/thing");
    // The request was made with no body text, yet the POST carries an empty JSON object, which
    // matches the JSON content type.
    EXPECT_EQ(received.body, "{}");
    // Header names must be compared without regard to case. If the wrapper merely added its own
    // entry, the server would see two content types or the caller's text/plain.
    EXPECT_EQ(received.headers.count("content-type"), 1u);
    EXPECT_EQ(received.Header("content-type"), "application/json");
    EXPECT_EQ(received.Header("x-api-key"), testing::kTestApiKey);
    EXPECT_EQ(received.Header("x-other"), "o");

    const AWSResponseModel& response = responses[0];
    EXPECT_FALSE(response.isTimeout);
    EXPECT_EQ(response.apiHash, hash);
    EXPECT_EQ(response.GetStatusCode(), 200);
    ASSERT_TRUE(response.apiHeader.has_value());
    // The HTTP status line is kept in the header table under the key "STATUS", and GetStatusCode
    // works from that entry.
    EXPECT_THAT(response.apiHeader->at("STATUS"), HasSubstr("200"));
    EXPECT_EQ(response.apiResponse, R"({"code":1})");
    // The hash: ten characters of the alphabet.
    EXPECT_EQ(hash.size(), 10u);
    // find_first_not_of gives npos only when no character lies outside the listed digits and
    // letters.
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
}

TEST_F(AWSWrapperTest, GetGoesToTheOverrideUrlWithoutHeadersAndLogsNoQuery) {
    StartService();
    Collect();
    // The last argument is a complete URL that replaces the root URL and path, so "/ignored" must
    // never reach the server.
    AWSWrapper::ApiCall(
        AWSRequestModel("/ignored", "", std::nullopt, "", "GET", false, server.Url("/geo?latlng=1,2&key=geo-secret")));
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 1; }));
    ASSERT_EQ(Paths(), std::vector<std::string>{"/geo"});
    EXPECT_FALSE(Requests()[0].Has("x-api-key"));
    EXPECT_FALSE(Requests()[0].Has("content-type"));
    // The logged URL stops before the question mark, because the query of such a URL can carry a
    // key.
    EXPECT_TRUE(log.Contains("Basic Get at: " + server.Url("/geo")));
    ExpectNotLogged({"geo-secret"});
}

TEST_F(AWSWrapperTest, ErrorStatusesCountAsGoneThroughAndNoAnswerAsTimeout) {
    StartService();
    Collect();
    SetAnswer("/401", 401, R"({"message":"no"})");
    SetAnswer("/204", 204, "");
    SetAnswer("/500", 500, "oops");
    // The calls are sent in the order they are queued, which is why responses 0, 1 and 2 can be
    // checked as 401, 204 and 500.
    for (const char* path : {"/401", "/204", "/500"}) AWSWrapper::ApiCall(AWSRequestModel(path, "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 3; }));
    EXPECT_EQ(responses[0].GetStatusCode(), 401);
    EXPECT_EQ(responses[0].apiResponse, R"({"message":"no"})");
    EXPECT_EQ(responses[1].GetStatusCode(), 204);
    EXPECT_EQ(responses[2].GetStatusCode(), 500);
    // isTimeout tells whether an answer came at all, not whether it was a good one; callers must
    // look at the status code for that.
    for (const auto& r : responses) EXPECT_FALSE(r.isTimeout);

    // A refused connection.
    AWSWrapper::isLog = true;
    // Changed only after the three earlier responses have arrived, so those calls cannot be
    // affected by the new root.
    AWSWrapper::rootUrl = RefusingUrl();
    const std::string hash = AWSWrapper::ApiCall(AWSRequestModel("/x", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 4; }));
    EXPECT_TRUE(responses[3].isTimeout);
    // Without an answer there is no header table, hence no status line, and GetStatusCode falls
    // back to -1.
    EXPECT_FALSE(responses[3].apiHeader.has_value());
    EXPECT_EQ(responses[3].apiResponse, "");
    EXPECT_EQ(responses[3].GetStatusCode(), -1);
    EXPECT_TRUE(log.Contains("AWSWrapper: API call with hash " + hash + " is not through"));
}

TEST_F(AWSWrapperTest, StatusCodeIsTheFirstThreeDigitsOfTheStatusLine) {
    struct Case {
        std::optional<ResponseHeaders> headers;
        int expected;
    };
    // A run of three digits is needed. In "HTTP/1.1 204 No Content" the single digits of the
    // version are passed over and 204 is found; "HTTP/1.1 99 odd" has runs of one, one and two
    // digits, so the result is -1. A missing STATUS entry and a missing table give -1 as well.
    const Case cases[] = {
        {ResponseHeaders{{"STATUS", "HTTP/1.1 204 No Content"}}, 204},
        {ResponseHeaders{{"STATUS", "HTTP/2 200"}}, 200},
        {ResponseHeaders{{"STATUS", "HTTP/1.1 99 odd"}}, -1},
        {ResponseHeaders{{"content-type", "text/plain"}}, -1},
        {std::nullopt, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AWSResponseModel(false, "h", c.headers, "", false).GetStatusCode(), c.expected);
}

TEST_F(AWSWrapperTest, CallsGoOneAtATimeAfterTheHandlersOfThePreviousOne) {
    StartService();
    std::vector<std::string> order;
    std::string first, second;
    // first and second are captured by reference and still empty here. This works because no
    // response is delivered from inside ApiCall, so both are assigned before the handler compares
    // them.
    AWSWrapper::onApiCallFinished.Add([&](const AWSResponseModel& r) {
        order.push_back("handled " + std::string(r.apiHash == first    ? "first"
                                                 : r.apiHash == second ? "second"
                                                                       : "third"));
        // The number of requests seen so far shows that the next call is not sent until the
        // handlers of this one have returned.
        order.push_back("server saw " + std::to_string(Requests().size()));
        // A call made from a handler is sent right after the current one.
        if (r.apiHash == first) AWSWrapper::ApiCall(AWSRequestModel("/third", "", {}, "", "POST"));
    });
    first = AWSWrapper::ApiCall(AWSRequestModel("/first", "", {}, "", "POST"));
    second = AWSWrapper::ApiCall(AWSRequestModel("/second", "", {}, "", "POST"));
    EXPECT_NE(first, second);
    // Three calls with two entries each make six.
    ASSERT_TRUE(StepUntil([&] { return order.size() == 6; }));
    // "/third" is queued while "/first" is being handled, but "/second" is already waiting and
    // goes before it.
    EXPECT_THAT(order, ElementsAre("handled first", "server saw 1", "handled second", "server saw 2", "handled third",
                                   "server saw 3"));
    EXPECT_THAT(Paths(), ElementsAre("/first", "/second", "/third"));
}

TEST_F(AWSWrapperTest, AThrowingHandlerStopsNeitherTheOtherHandlersNorTheQueue) {
    StartService();
    int throwingCalls = 0;
    // Subscribed before the collecting handler, so an exception that escaped the dispatch would
    // keep the later handler from seeing the response.
    AWSWrapper::onApiCallFinished.Add([&](const AWSResponseModel&) {
        ++throwingCalls;
        throw std::runtime_error("handler broke");
    });
    Collect();
    for (int i = 0; i < 3; ++i) AWSWrapper::ApiCall(AWSRequestModel("/q", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 3; }));
    EXPECT_EQ(throwingCalls, 3);
    EXPECT_EQ(log.Count("handler broke"), 3u);
    // The third response can arrive while the sending routine is still finishing, so frames run on
    // until nothing is left before the routine handle is checked.
    StepUntilIdle();
    EXPECT_FALSE(AWSWrapper::instance->apiRoutine);
}

TEST_F(AWSWrapperTest, ATransferPastTheTimeOutInFrameTimeIsATimeout) {
    StartService();
    Collect();
    AWSWrapper::isLog = true;
    AWSWrapper::timeOut = 1.0f;
    // The held answer keeps the transfer open until release is set.
    SetAnswer("/slow", 200, R"({"code":1})", /*hold=*/true);
    const std::string hash = AWSWrapper::ApiCall(AWSRequestModel("/slow", "", {}, "", "POST"));
    ASSERT_TRUE(StepUntil([&] { return Requests().size() == 1; }));

    // While the game stands still, the time-out does not run.
    engine::Time::SetTimeScale(0.0f);
    // 200 frames of 0.1 seconds are 20 seconds, far beyond the time-out of 1 second, but at time
    // scale 0 they add nothing to frame time.
    Step(200, 0.1);
    EXPECT_TRUE(responses.empty());
    // The time scale is global. The check above is an EXPECT, which does not leave the test, so
    // the scale is restored even when it fails.
    engine::Time::SetTimeScale(1.0f);

    ASSERT_TRUE(StepUntil([&] { return responses.size() == 1; }, 0.1));
    EXPECT_TRUE(responses[0].isTimeout);
    EXPECT_EQ(responses[0].apiHash, hash);
    EXPECT_TRUE(log.Contains("AWSWrapper: API call with hash " + hash + " timed out"));
    release = true;
    // The late answer is ignored.
    Step(30);
    EXPECT_EQ(responses.size(), 1u);
}

TEST_F(AWSWrapperTest, WithoutAServiceHostEveryCallIsNotThroughWithOneNotice) {
    ASSERT_TRUE(server.Start());  // running, but nothing points at it
    Collect();
    std::vector<std::string> hashes;
    hashes.reserve(3);
    for (int i = 0; i < 3; ++i) hashes.push_back(AWSWrapper::ApiCall(AWSRequestModel("/x", "", {}, "", "POST")));
    // Callers need the returned hash before a response can arrive, so even a call that fails at
    // once is reported in a later frame.
    EXPECT_TRUE(responses.empty());  // never reported from inside ApiCall
    ASSERT_TRUE(StepUntil([&] { return responses.size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(responses[i].isTimeout);
        EXPECT_EQ(responses[i].apiHash, hashes[i]);
    }
    // Three failed calls share one notice, so a game without a service does not fill its log.
    EXPECT_EQ(log.Count("No platform service is configured"), 1u);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(AWSWrapperTest, RetryTimeDoublesUpToTheMaximumAndFallsBackOnSuccess) {
    // No call is made here, so the instance has to be created explicitly before its retry state
    // can be used.
    AWSWrapper::CreateInstance();
    AWSWrapper* host = AWSWrapper::instance.Get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject()->name(), "AWSWrapperGhost");
    std::vector<float> waits;
    for (int i = 0; i < 8; ++i) {
        // The wait is recorded before the failure is reported, so the list starts at 1. Six
        // doublings reach 64, and the eighth entry shows that the seventh failure leaves it there.
        waits.push_back(host->currentRetryTime);
        host->UpdateRetryTime(false);
    }
    EXPECT_THAT(waits, ElementsAre(1, 2, 4, 8, 16, 32, 64, 64));
    host->UpdateRetryTime(true);
    EXPECT_EQ(host->currentRetryTime, 1.0f);
}

}  // namespace
}  // namespace Orvane::Net
