/*
 * Drives HttpClient against a real HTTP server on the loopback interface, from plain exchanges
 * through failures, abandonment, logging and picture downloads. A test registers routes, starts
 * the server, sends requests and then steps engine frames until they finish, since results and
 * callbacks arrive only from a frame. Route handlers run on the server's threads and talk to the
 * test through atomic flags and counters. The last tests cover the URL trimming used for log lines
 * and the lookup of the client without this setup.
 */
#include "engine/platform/http/HttpClient.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using engine::testing::LoopbackServer;
using ::testing::HasSubstr;

// Joins an engine that has an HttpClient to a loopback server with three shared routes. The routes
// let a test hold a request at a known point: "/held" until release is set, "/stuck" until
// teardown, while "/injected" just counts arrivals.
class HttpClientTest : public engine::testing::EngineTest {
public:
    // The engine owns the client, so this pointer must not be used after headless has been reset.
    HttpClientTest() : client(&engine().AddSubsystem<HttpClient>()) {
        // Holds its answer until the test releases it (bounded, so a failing test cannot hang).
        server.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request has reached the server
            // while the answer is still outstanding.
            ++heldArrivals;
            // 1000 waits of 5 ms bound the hold to roughly 5 seconds.
            for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
        // Waits on tearingDown instead of release, so a test that has already released "/held" can
        // still keep a request in flight.
        server.Get("/stuck", [this](const httplib::Request&, httplib::Response& res) {
            ++stuckArrivals;
            for (int i = 0; i < 1000 && !tearingDown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        server.Get("/injected", [this](const httplib::Request&, httplib::Response&) { ++injectedArrivals; });
    }
    // The flags go up first so that handlers still looping leave after their current 5 ms sleep
    // instead of running out their bound. A test may have reset headless already; resetting it
    // again does nothing.
    ~HttpClientTest() override {
        release = true;
        tearingDown = true;
        headless.reset();  // closes curl's connections first, so the server stops at once
        server.Stop();
    }

    // ASSERT_TRUE returns from this helper only, so after a failed start the calling test still
    // goes on to its next line.
    void StartServer() { ASSERT_TRUE(server.Start()); }

    // Steps frames, pausing a little between them for the server's threads, until `done`.
    bool StepUntil(const std::function<bool()>& done) {
        // At most 2000 frames with 2 ms pauses, so a request that never finishes costs about 4
        // seconds plus the frames' own time. The condition is evaluated up to twice per frame and
        // once more at the end, so it must be free of side effects.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            // Up only while Step runs, so a callback that copies the flag records whether it was
            // called from inside a frame.
            stepping = true;
            Step();
            stepping = false;
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // isDone() is also true for failed and abandoned requests, so callers check state()
    // separately.
    bool StepUntilDone(const std::shared_ptr<HttpRequest>& request) {
        return StepUntil([&] { return request->isDone(); });
    }

    // A port on which nothing listens: a server that has come and gone.
    static std::string RefusingUrl() {
        // Starting a server first yields a port number that was really available, and stopping it
        // leaves connections there refused. EXPECT is used because the ASSERT macros need a
        // function that returns void.
        LoopbackServer gone;
        EXPECT_TRUE(gone.Start());
        std::string url = gone.Url("/nothing");
        gone.Stop();
        return url;
    }

    LoopbackServer server;
    HttpClient* client;
    // Atomic because handlers on server threads read or write these while the test thread does the
    // same.
    std::atomic<bool> release{false};
    std::atomic<int> heldArrivals{0};
    std::atomic<bool> tearingDown{false};
    std::atomic<int> stuckArrivals{0};
    std::atomic<int> injectedArrivals{0};
    // A plain bool is enough: it is written around Step and read by callbacks that run inside it,
    // on the same thread.
    bool stepping = false;
};

// Sends a GET and a POST to the same path before stepping any frame, so both are in progress
// together. Different X-Trace values, "abc" and "def", come back as X-Echo and would show it if
// the answers were swapped.
TEST_F(HttpClientTest, GetAndPostCarryHeadersAndBodyBothWays) {
    // Filled in by the handler on a server thread and read only after the POST is done, when the
    // handler has finished with them.
    std::string seenPostType;
    std::string seenApiKey;
    server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", req.get_header_value("X-Trace"));
        res.set_content("got GET", "text/plain");
    });
    server.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        seenPostType = req.get_header_value("Content-Type");
        seenApiKey = req.get_header_value("x-api-key");
        res.set_header("X-Echo", req.get_header_value("X-Trace"));
        res.set_content("echo:" + req.body, "application/json");
    });
    StartServer();
    EXPECT_EQ(HttpClient::Get(), client);

    HttpRequestOptions get;
    get.url = server.Url("/echo");
    get.headers.Add("X-Trace", "abc");
    auto getRequest = client->Send(get);

    HttpRequestOptions post;
    post.method = HttpMethod::Post;
    post.url = server.Url("/echo");
    // The handler looks up "Content-Type" although it is sent in lower case here; HTTP header
    // names ignore case.
    post.headers = {{"content-type", "application/json"}, {"x-api-key", "k1"}, {"X-Trace", "def"}};
    post.body = R"({"a":1})";
    auto postRequest = client->Send(post);

    ASSERT_TRUE(StepUntil([&] { return getRequest->isDone() && postRequest->isDone(); }));

    EXPECT_EQ(getRequest->state(), HttpRequestState::Done);
    EXPECT_EQ(getRequest->statusCode(), 200);
    EXPECT_EQ(getRequest->statusLine(), "HTTP/1.1 200 OK");
    ASSERT_FALSE(getRequest->responseHeaders().empty());
    // The status line is stored as the first field under the upper-case name STATUS. Real headers
    // are kept in lower case, so a header sent by the server cannot be mistaken for it.
    EXPECT_EQ(getRequest->responseHeaders().fields().front(), (HttpHeaders::Field{"STATUS", "HTTP/1.1 200 OK"}));
    // Find returns null for a missing name, so the pointer is asserted before it is dereferenced.
    ASSERT_NE(getRequest->responseHeaders().Find("x-echo"), nullptr);
    EXPECT_EQ(*getRequest->responseHeaders().Find("x-echo"), "abc");
    ASSERT_NE(getRequest->responseHeaders().Find("content-type"), nullptr);
    EXPECT_EQ(*getRequest->responseHeaders().Find("content-type"), "text/plain");
    EXPECT_EQ(getRequest->responseHeaders().Find("Content-Type"), nullptr) << "names are stored in lower case";
    EXPECT_EQ(getRequest->body(), "got GET");
    EXPECT_TRUE(getRequest->error().empty());

    EXPECT_EQ(postRequest->state(), HttpRequestState::Done);
    EXPECT_EQ(postRequest->statusCode(), 200);
    EXPECT_EQ(postRequest->body(), R"(echo:{"a":1})");
    EXPECT_EQ(*postRequest->responseHeaders().Find("x-echo"), "def");
    EXPECT_EQ(seenPostType, "application/json");
    EXPECT_EQ(seenApiKey, "k1");
}

// Any status that arrives makes the request Done, even 401 or 404. Failed is kept for transfers
// that got no answer, so calling code has to look at statusCode() as well.
TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotFailures) {
    server.Get("/unauthorized", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"code":401})", "application/json");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    StartServer();

    struct Case {
        const char* path;
        int status;
        const char* statusLine;
        const char* body;
    };
    const Case cases[] = {
        {"/unauthorized", 401, "HTTP/1.1 401 Unauthorized", R"({"code":401})"},
        {"/empty", 204, "HTTP/1.1 204 No Content", ""},
        {"/no-such-route", 404, "HTTP/1.1 404 Not Found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The callback refers to this local, so the request has to finish before the round ends.
        // The later check for exactly 1 catches both a lost and a repeated call.
        int calls = 0;
        HttpRequestOptions options;
        options.url = server.Url(c.path);
        options.onComplete = [&](const HttpRequest&) { ++calls; };
        auto request = client->Send(options);
        ASSERT_TRUE(StepUntilDone(request));
        EXPECT_EQ(request->state(), HttpRequestState::Done);
        EXPECT_EQ(request->statusCode(), c.status);
        EXPECT_EQ(request->statusLine(), c.statusLine);
        ASSERT_NE(request->responseHeaders().Find("STATUS"), nullptr);
        EXPECT_EQ(*request->responseHeaders().Find("STATUS"), c.statusLine);
        EXPECT_EQ(request->body(), c.body);
        EXPECT_EQ(calls, 1);
    }
}

// Each row breaks at a different stage: connecting, waiting for the answer, reading the URL,
// choosing the scheme, or checking the headers. All of them must end the same way, with Failed, a
// message, one callback and a log line.
TEST_F(HttpClientTest, TransfersWithoutAnAnswerFail) {
    StartServer();
    struct Case {
        const char* name;
        std::string url;
        HttpHeaders headers;
        double timeoutSeconds;
        const char* errorHas;
    };
    // The timed-out row allows 0.1 seconds on a route that holds its answer for up to 5, so the
    // limit is reached long before the server gives in.
    const Case cases[] = {
        {"refused", RefusingUrl(), {}, 0.0, "connect"},
        {"timed out", server.Url("/held"), {}, 0.1, "timed out"},
        {"malformed url", "http://", {}, 0.0, ""},
        {"scheme not allowed", "ftp://127.0.0.1/file", {}, 0.0, "ftp"},
        {"header injection", server.Url("/injected"), {{"X-Evil", "a\r\nX-Other: b"}}, 0.0, "line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per row, so that the "failed" line found below must come from this row's
        // request.
        log.Clear();
        int calls = 0;
        HttpRequestOptions options;
        options.url = c.url;
        options.headers = c.headers;
        options.timeoutSeconds = c.timeoutSeconds;
        options.onComplete = [&](const HttpRequest&) { ++calls; };
        auto request = client->Send(options);
        ASSERT_TRUE(StepUntilDone(request));
        EXPECT_EQ(request->state(), HttpRequestState::Failed);
        // -1 marks that no status was received; it cannot collide with a real HTTP code.
        EXPECT_EQ(request->statusCode(), -1);
        EXPECT_FALSE(request->error().empty());
        EXPECT_THAT(request->error(), HasSubstr(c.errorHas));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(log.Contains("failed")) << "a failure is logged";
    }
    // The request's own error does not prove that nothing went out, so the server's count is
    // checked too.
    EXPECT_EQ(injectedArrivals, 0) << "a header with a line break must not be sent";
}

TEST_F(HttpClientTest, FramesNeverWaitAndCallbacksRunFromAFrame) {
    StartServer();
    bool calledFromFrame = false;
    int calls = 0;
    HttpRequestOptions options;
    options.url = server.Url("/held");
    options.onComplete = [&](const HttpRequest&) {
        ++calls;
        calledFromFrame = stepping;
    };
    auto request = client->Send(options);
    // Send only queues the request: until a frame runs it stays Pending, and the callback is not
    // called from within Send.
    EXPECT_EQ(request->state(), HttpRequestState::Pending);
    EXPECT_EQ(calls, 0);

    // Waiting for the arrival makes the next checks meaningful: from here on only the held answer
    // keeps the request from finishing.
    ASSERT_TRUE(StepUntil([&] { return heldArrivals == 1; }));
    EXPECT_EQ(request->state(), HttpRequestState::Running);
    // The server sits on the answer; frames must keep coming back without it.
    Step(5);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(calls, 0);

    release = true;
    ASSERT_TRUE(StepUntilDone(request));
    EXPECT_EQ(request->state(), HttpRequestState::Done);
    EXPECT_EQ(request->body(), "late");
    EXPECT_EQ(calls, 1);
    // Holds the value stepping had when the callback ran, not its value now.
    EXPECT_TRUE(calledFromFrame);
    EXPECT_EQ(client->activeCount(), 0u);
}

// Covers four moments of abandonment: during the transfer, before sending, from another request's
// callback, and at engine shutdown. All the abandoned requests share one counting callback, so a
// single zero covers them.
TEST_F(HttpClientTest, AbandonedRequestsNeverCallBack) {
    StartServer();
    int calls = 0;
    auto count = [&](const HttpRequest&) { ++calls; };

    // Abandoned while the server works on it.
    auto running = client->Send({HttpMethod::Get, server.Url("/held"), {}, "", 0.0, count});
    ASSERT_TRUE(StepUntil([&] { return heldArrivals == 1; }));
    running->Abandon();
    EXPECT_EQ(running->state(), HttpRequestState::Abandoned);
    EXPECT_TRUE(running->isDone());

    // Abandoned before it was ever sent.
    auto pending = client->Send({HttpMethod::Get, server.Url("/held"), {}, "", 0.0, count});
    // No frame has run since Send, so this request is still only queued.
    pending->Abandon();

    // Abandoned by another request's callback that finishes first.
    std::shared_ptr<HttpRequest> victim;
    server.Get("/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("q", "text/plain"); });
    // The lambda takes victim by reference because it is assigned after this call. That order
    // works since no frame runs between the two sends, so the callback cannot fire while victim is
    // still null.
    auto quick = client->Send(
        {HttpMethod::Get, server.Url("/quick"), {}, "", 0.0, [&](const HttpRequest&) { victim->Abandon(); }});
    victim = client->Send({HttpMethod::Get, server.Url("/held"), {}, "", 0.0, count});
    ASSERT_TRUE(StepUntilDone(quick));

    // Lets the held handlers answer, then runs 20 more frames in which a late result could wrongly
    // reach a callback.
    release = true;
    Step(20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pending->state(), HttpRequestState::Abandoned);
    EXPECT_EQ(victim->state(), HttpRequestState::Abandoned);
    EXPECT_EQ(client->activeCount(), 0u);

    // Still in flight when the engine shuts down.
    auto atShutdown = client->Send({HttpMethod::Get, server.Url("/stuck"), {}, "", 0.0, count});
    ASSERT_TRUE(StepUntil([&] { return stuckArrivals == 1; }));
    // Destroys the engine and with it the client. The test's shared pointer keeps the request
    // object alive, so its state can still be read.
    headless.reset();
    EXPECT_EQ(atShutdown->state(), HttpRequestState::Abandoned);
    EXPECT_EQ(calls, 0);
    atShutdown->Abandon();  // harmless once the client has gone
}

// One transfer can bring several header blocks, here from a redirect and from an interim 100
// answer. Status, headers and body must come from the last block alone.
TEST_F(HttpClientTest, OnlyTheFinalAnswerIsKept) {
    server.Get("/old", [](const httplib::Request&, httplib::Response& res) {
        // Marks the redirect's own header block: neither this field nor Location may show up in
        // the result.
        res.set_header("X-Old", "yes");
        res.set_redirect("/new");
    });
    server.Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("new", "text/plain"); });
    server.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::to_string(req.body.size()), "text/plain");
    });
    StartServer();

    HttpRequestOptions redirect;
    redirect.url = server.Url("/old");
    HttpRequestOptions continued;
    continued.method = HttpMethod::Post;
    continued.url = server.Url("/upload");
    // Asking for this explicitly makes the server send an interim "100 Continue" status line
    // before the 200 one.
    continued.headers = {{"Expect", "100-continue"}};
    continued.body = std::string(2000, 'x');

    for (const auto& [name, options] : {std::pair{"redirect", redirect}, std::pair{"100-continue", continued}}) {
        SCOPED_TRACE(name);
        auto request = client->Send(options);
        ASSERT_TRUE(StepUntilDone(request));
        EXPECT_EQ(request->state(), HttpRequestState::Done);
        EXPECT_EQ(request->statusCode(), 200);
        EXPECT_EQ(request->statusLine(), "HTTP/1.1 200 OK");
        int statusFields = 0;
        // Adds 1 for each field named STATUS. Find returns a single value and would hide a second
        // one left over from an earlier block.
        for (const auto& [field, value] : request->responseHeaders()) statusFields += field == "STATUS";
        EXPECT_EQ(statusFields, 1);
        EXPECT_EQ(*request->responseHeaders().Find("STATUS"), "HTTP/1.1 200 OK");
        EXPECT_EQ(request->responseHeaders().Find("x-old"), nullptr);
        EXPECT_EQ(request->responseHeaders().Find("location"), nullptr);
    }
}

// An exception from one callback must stop neither the frame nor the other callbacks. It turns
// into a single log line containing the exception's text.
TEST_F(HttpClientTest, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    server.Get("/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("q", "text/plain"); });
    StartServer();
    bool secondRan = false;
    auto first = client->Send({HttpMethod::Get, server.Url("/quick"), {}, "", 0.0, [](const HttpRequest&) {
                                   throw std::runtime_error("boom");
                               }});
    auto second = client->Send(
        {HttpMethod::Get, server.Url("/quick"), {}, "", 0.0, [&](const HttpRequest&) { secondRan = true; }});
    ASSERT_TRUE(StepUntil([&] { return first->isDone() && second->isDone(); }));
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(log.Count("boom"), 1u);
}

// Every sensitive value contains the word SECRET, so one substring check covers keys, tokens,
// bodies and queries. The number after it tells which value got into a failing line.
TEST_F(HttpClientTest, LogLinesCarryNoKeysTokensBodiesOrQueries) {
    server.Post("/login",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    StartServer();
    const HttpHeaders headers = {{"x-api-key", "K-SECRET-1"}, {"authorization", "Bearer T-SECRET-2"}};
    const std::string body = R"({"email":"a@b.test","password":"P-SECRET-3","note":"B-SECRET-4"})";
    auto answered = client->Send({HttpMethod::Post, server.Url("/login?key=Q-SECRET-5"), headers, body, 0.0, {}});
    // An answered and a refused request are both sent, because success and failure are logged
    // separately and each could expose the URL or headers.
    auto refused = client->Send({HttpMethod::Post, RefusingUrl() + "?key=Q-SECRET-6", headers, body, 0.0, {}});
    ASSERT_TRUE(StepUntil([&] { return answered->isDone() && refused->isDone(); }));
    EXPECT_EQ(answered->state(), HttpRequestState::Done);
    EXPECT_EQ(refused->state(), HttpRequestState::Failed);

    // Guards the loop below, which would also pass if nothing had been logged.
    EXPECT_TRUE(log.Contains("/login")) << "requests are logged";
    for (const auto& line : log.Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET"))) << line;
}

// A PNG of the given RGBA pixels, made with stb_image_write.
std::string MakePng(int width, int height, const std::vector<Color32>& pixels) {
    std::string png;
    // The writer passes encoded bytes to the callback, which appends them, so it does not matter
    // how many pieces arrive. The lambda captures nothing, as a C function pointer requires, and
    // gets the string through context. The row stride is width * 4 bytes, 12 for a width of 3,
    // which relies on Color32 being four bytes in RGBA order.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size));
        },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
}

TEST_F(HttpClientTest, DownloadedPngDecodesIntoATexture) {
    // The last colour has an alpha of 40, so a decoder that dropped alpha or multiplied it into
    // the colour would be noticed.
    const Color32 red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), clear(10, 20, 30, 40);
    const std::string png = MakePng(3, 2, {red, green, blue, clear, red, green});
    ASSERT_FALSE(png.empty());
    server.Get("/badge.png",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    StartServer();

    TextureDownload result;
    int calls = 0;
    auto request = client->DownloadTexture(server.Url("/badge.png?sig=abc"), [&](const TextureDownload& r) {
        result = r;
        ++calls;
    });
    ASSERT_TRUE(StepUntilDone(request));
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.statusCode, 200);
    EXPECT_EQ(result.texture->width(), 3);
    EXPECT_EQ(result.texture->height(), 2);
    EXPECT_EQ(result.texture->GetPixel(0, 0), red);
    EXPECT_EQ(result.texture->GetPixel(2, 0), blue);
    // Pixels are listed row by row from row 0, so (0, 1) is entry 1 * 3 + 0 = 3, the translucent
    // one, and (2, 1) is entry 5, green. A vertical flip would swap the two rows and fail here.
    EXPECT_EQ(result.texture->GetPixel(0, 1), clear);
    EXPECT_EQ(result.texture->GetPixel(2, 1), green);
    // The texture is named after the URL without its query, so "sig=abc" does not end up in the
    // name.
    EXPECT_EQ(result.texture->name, server.Url("/badge.png"));
}

// Whatever is wrong with the body, the callback still runs once, with an error and no texture, and
// one "not loaded" line is logged.
TEST_F(HttpClientTest, BodiesThatAreNotPicturesGiveErrors) {
    const std::string png = MakePng(2, 2, {Color32(1, 2, 3), Color32(4, 5, 6), Color32(7, 8, 9), Color32(1, 1, 1)});
    server.Get("/text",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server.Get("/cut.png", [&](const httplib::Request&, httplib::Response& res) {
        // Half of a valid PNG: it starts correctly, so the decoder has to notice that the rest is
        // absent.
        res.set_content(png.substr(0, png.size() / 2), "image/png");
    });
    server.Get("/empty.png", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/png"); });
    server.Get("/gone.png", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(png, "image/png");  // a picture, but not the answer we asked for
    });
    StartServer();

    for (const std::string path : {"/text", "/cut.png", "/empty.png", "/gone.png"}) {
        SCOPED_TRACE(path);
        log.Clear();
        TextureDownload result;
        int calls = 0;
        auto request = client->DownloadTexture(server.Url(path), [&](const TextureDownload& r) {
            result = r;
            ++calls;
        });
        ASSERT_TRUE(StepUntilDone(request));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.texture, nullptr);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(log.Count("not loaded"), 1u);
    }
}

// Everything from the first '?' or '#' on is dropped, and so is the user part in front of the
// host. An '@' in the path stays, as "/a@b" shows, so the search for credentials has to end at the
// first '/' after the host. The port is kept.
TEST(LoggableUrl, DropsCredentialsQueryAndFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://api.example.test/trellans/login", "https://api.example.test/trellans/login"},
        {"https://geo.example.test/json?latlng=1,2&key=abc", "https://geo.example.test/json"},
        {"https://user:pw@host.test:8080/a?b#c", "https://host.test:8080/a"},
        {"http://host.test/a@b", "http://host.test/a@b"},
        {"http://host.test#frag", "http://host.test"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(LoggableUrl(url), shown) << url;
}

// Uses a bare engine, because the fixture above adds a client in its constructor and could not
// show the null result.
TEST(HttpClientLookup, NullWithoutTheSubsystem) {
    engine::testing::HeadlessEngine headless;
    EXPECT_EQ(HttpClient::Get(), nullptr);
    headless.engine().AddSubsystem<HttpClient>();
    EXPECT_NE(HttpClient::Get(), nullptr);
}

}  // namespace
}  // namespace engine
