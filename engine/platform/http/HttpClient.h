#pragma once
// HTTP on libcurl's multi interface, plugged into the engine as a subsystem. Transfers are
// advanced once per frame in BeginFrame on the main thread without ever waiting, so a slow
// server never holds up a frame; callbacks run from there too.
//
//   engine.AddSubsystem<HttpClient>();
//   HttpClient::Get()->Send({.method = HttpMethod::Post, .url = url, .headers = {{"content-type",
//       "application/json"}}, .body = json, .timeoutSeconds = 30, .onComplete = [](const HttpRequest& r) {...}});
//
// TLS certificates and host names are verified. Proxies from the environment are used, except
// for loopback hosts. Only http and https URLs are followed, with up to 5 redirects (or as the
// request's RedirectPolicy says; pictures move only to https). Log lines
// name the method and the URL without its query; header values and bodies are never logged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/http/HttpRequest.h"

namespace engine {

// The outcome of DownloadTexture: a picture, or the reason there is none.
struct TextureDownload {
    std::shared_ptr<Texture2D> texture;  // null on failure
    int statusCode = -1;
    std::string error;  // empty on success
    bool ok() const { return texture != nullptr; }
};
using TextureCallback = std::function<void(const TextureDownload&)>;

class HttpClient final : public EngineSubsystem {
public:
    HttpClient();
    // Abandons every unfinished request: their callbacks never run.
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running engine's client, or null when none is installed.
    static HttpClient* Get();

    // Queues a transfer; it starts at the next frame. The client keeps the request alive until
    // it finishes, so the returned pointer may be dropped.
    std::shared_ptr<HttpRequest> Send(HttpRequestOptions options);

    // GETs a picture and decodes it (PNG, JPEG, ...) into a texture named after the URL (without
    // its query). A failed transfer, a status other than 2xx or a body that is not a picture
    // reaches the callback as an error, with a warning logged.
    std::shared_ptr<HttpRequest> DownloadTexture(std::string url, TextureCallback onComplete,
                                                 double timeoutSeconds = 30.0);

    // Requests not yet finished.
    std::size_t activeCount() const { return pending_.size() + running_.size(); }

    void BeginFrame() override;

private:
    friend class HttpRequest;

    bool Start(HttpRequest& request);
    void Complete(HttpRequest& request, int curlResult);
    void Deliver(const std::vector<std::shared_ptr<HttpRequest>>& finished);
    // Takes an unfinished request off the client (for Abandon); returns the client's reference.
    std::shared_ptr<HttpRequest> Forget(HttpRequest& request);

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* request);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* request);

    void* multi_ = nullptr;  // the curl multi handle; null if curl could not start
    std::uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<HttpRequest>> pending_;
    std::vector<std::shared_ptr<HttpRequest>> running_;
};

// The URL without user info, query or fragment: what log lines show of a request.
std::string LoggableUrl(std::string_view url);

}  // namespace engine
