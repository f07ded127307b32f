// The request cache under SIGKILL, one process of bench/durability.py's run:
//   tessvale_cache_kill DATA_DIR work|drain SECONDS
// A headless engine sends marked requests ("work": a new one every few frames) to a loopback
// server that is reachable only half of the time, so requests are cached and resent. The
// server appends each id it receives to DATA_DIR/delivered.log; every id seen in the cache
// file is appended to DATA_DIR/cached.log (both fsync'd), which is what the driver checks
// after each kill. "drain" sends nothing new and keeps the server up until the cache is empty
// (exit 0) or SECONDS pass (exit 1).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "net/AWSRequestModel.h"
#include "net/AWSWrapper.h"

using namespace engine;
using Orvane::Net::AWSRequestModel;
using Orvane::Net::AWSWrapper;

namespace {

void AppendDurably(const std::filesystem::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) == ssize_t(text.size())) ::fsync(fd);
    ::close(fd);
}

// The ids in the cache's lines (the payload carries {"id": ...}).
std::set<std::string> CachedIds(const std::filesystem::path& file) {
    std::set<std::string> ids;
    const auto text = ReadTextFile(file);
    if (!text) return ids;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        if (auto request = AWSRequestModel::FromJsonLine(std::string_view(*text).substr(start, end - start))) {
            const auto payload = nlohmann::json::parse(request->apiPayload, nullptr, false);
            if (payload.is_object() && payload.contains("id") && payload["id"].is_string())
                ids.insert(payload["id"].get<std::string>());
        }
        start = end + 1;
    }
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessvale_cache_kill DATA_DIR work|drain SECONDS\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    const bool drain = std::string(argv[2]) == "drain";
    const double seconds = std::stod(argv[3]);
    Log::SetLevel(LogLevel::Warn);

    httplib::Server server;
    server.Post("/req", [&](const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_object() && body.contains("id") && body["id"].is_string())
            AppendDurably(data / "delivered.log", body["id"].get<std::string>());
        res.set_content(R"({"code":0})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string up = "http://127.0.0.1:" + std::to_string(port);
    const std::string down = "http://127.0.0.1:9";  // nothing listens: not through

    EngineOptions options;
    options.assetsPath = data / "assets";
    Engine engine(options);
    engine.SetClock(std::make_unique<FixedClock>(1.0 / 60.0));
    engine.AddSubsystem<PlatformServices>(AppFolders(options.assetsPath, AppFolderOverrides{data, data / "config"}));
    engine.AddSubsystem<HttpClient>();
    AWSWrapper::isCache = true;
    AWSWrapper::timeOut = 1.0f;
    AWSWrapper::minRetryTime = 0.02f;
    AWSWrapper::maxRetryTime = 0.1f;
    AWSWrapper::rootUrl = drain ? up : down;
    AWSWrapper::apiKey = "durability-key";
    AWSWrapper::CreateInstance();
    // The resend sequence starts once a call has finished.
    if (drain) AWSWrapper::ApiCall(AWSRequestModel("/req", "", {}, "{}", "POST"));

    std::mt19937 random(std::random_device{}());
    const std::string run = std::to_string(::getpid());
    std::set<std::string> recorded = CachedIds(data / "request-cache.json");  // recorded by earlier runs
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    int exitCode = drain ? 1 : 0;
    for (long frame = 0;; ++frame) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) break;
        if (!drain) {
            if (frame % 20 == 0) AWSWrapper::rootUrl = random() % 2 ? up : down;
            if (frame % 5 == 0) {
                AWSRequestModel request("/req", "", {}, nlohmann::json{{"id", run + "-" + std::to_string(sent++)}}.dump(),
                                        "POST", true);
                AWSWrapper::ApiCall(std::move(request));
            }
        }
        engine.RunFrame(1.0 / 60.0);
        if (frame % 3 == 0) {
            for (const std::string& id : CachedIds(data / "request-cache.json"))
                if (recorded.insert(id).second) AppendDurably(data / "cached.log", id);
        }
        if (drain && frame > 10) {
            AWSWrapper* host = AWSWrapper::instance.Get();
            const bool empty = CachedIds(data / "request-cache.json").empty() &&
                               !std::filesystem::exists(data / "request-cache.sending");
            if (empty && host && !host->cacheRoutine && !host->apiRoutine) {
                exitCode = 0;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
    serving.join();
    return exitCode;
}
