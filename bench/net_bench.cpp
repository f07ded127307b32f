// The backend client against a loopback server: 1,000 calls queued at once, and a raw libcurl
// round trip to the same server for comparison.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <string>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LoopbackServer.h"
#include "net/AWSWrapper.h"

using namespace Orvane::Net;

namespace {

// Both the size of each queued batch and the divisor that turns totals into per-call figures.
constexpr int kCalls = 1000;

// The server's writes go out at once: without TCP_NODELAY small answers wait for delayed ACKs
// and every round trip measures the kernel's timers instead of the client.
void Answer(engine::testing::LoopbackServer& server) {
    // This replaces httplib's own socket-option callback, so address reuse has to be set here as
    // well. The options apply when the socket is created, so Answer must run before Start.
    server.server().set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof(yes));
    });
    server.Post("/trellans/event", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"code":10800,"data":{}})", "application/json");
    });
}

void BM_ApiCallQueue(benchmark::State& state) {
    engine::Log::SetLevel(engine::LogLevel::Warn);
    engine::testing::LoopbackServer server;
    Answer(server);
    if (!server.Start()) {
        state.SkipWithError("loopback server did not start");
        return;
    }
    // Declared after the server, so the engine is destroyed first, while the server it talks to
    // still exists.
    engine::testing::HeadlessEngine headless;
    headless.engine().AddSubsystem<engine::HttpClient>();
    // ApiCall below is given just a path, so the root URL has to point at the loopback server
    // before the first call is queued.
    engine::PlatformServices::Get().settings().rootUrl = server.Url();
    engine::PlatformServices::Get().settings().apiKey = "bench-key";
    int finished = 0;
    int failed = 0;
    // The handler captures both counters by reference, so it is removed before they go out of
    // scope. finished restarts with each batch, while failed adds up over the whole run.
    const auto token = AWSWrapper::onApiCallFinished.Add([&](const AWSResponseModel& r) {
        ++finished;
        failed += r.GetStatusCode() != 200;
    });
    uint64_t frames = 0;
    for ([[maybe_unused]] auto _ : state) {
        finished = 0;
        for (int i = 0; i < kCalls; ++i)
            AWSWrapper::ApiCall(AWSRequestModel("/trellans/event", "", std::nullopt, R"({"events":[]})", "POST"));
        // Frames as fast as they go; bounded (60 s) in case the server stops answering.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // One Step can complete several calls, so frames/call may fall below 1: 250 steps for
        // 1,000 calls give 0.25.
        while (finished < kCalls && std::chrono::steady_clock::now() < deadline) {
            headless.Step();
            ++frames;
        }
        if (finished < kCalls) state.SkipWithError("calls did not finish");
    }
    AWSWrapper::onApiCallFinished.Remove(token);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * kCalls, benchmark::Counter::kIsRate);
    state.counters["frames/call"] = double(frames) / (double(state.iterations()) * kCalls);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_ApiCallQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returning the full byte count matters: libcurl treats a different count as a write error and
// fails the transfer. Without a callback it would print the body to stdout.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_RawCurlRoundTrip(benchmark::State& state) {
    engine::testing::LoopbackServer server;
    Answer(server);
    if (!server.Start()) {
        state.SkipWithError("loopback server did not start");
        return;
    }
    // One handle serves all iterations, so libcurl can reuse the connection for as long as the
    // server keeps it open.
    CURL* easy = curl_easy_init();
    const std::string url = server.Url("/trellans/event");
    curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
    headers = curl_slist_append(headers, "x-api-key: bench-key");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // libcurl keeps the pointer and does not copy the list, so it is freed after the last perform.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Setting this makes the request a POST. The body is not copied either, but a string literal
    // outlives the handle.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, R"({"events":[]})");
    // The wildcard bypasses proxies for all hosts, even when proxy environment variables are set.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    for ([[maybe_unused]] auto _ : state) {
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("raw round trip failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawCurlRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
