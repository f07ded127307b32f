#pragma once
// The service on HTTP (cpp-httplib): the seven POST calls under /trellans/, the web pages and
// the pictures. The calls need the API key in "x-api-key" (compared in constant time), a JSON
// content type and a body within the size limit; everything the front refuses is answered
// with a JSON body {"code": <HTTP status>, "error": "..."}. Pages and pictures are public (a
// web view cannot send the key); the profile and badge pages need a valid access token in
// their path instead. Every request is logged in one line without bodies, query strings or
// the tokens in paths.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Pictures.h"
#include "platform/core/PlatformService.h"

namespace httplib {
class Server;
}

namespace devplatform {

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = 0;  // 0 = any free port
    std::string apiKey;
    std::size_t maxBodyBytes = std::size_t{64} * 1024;
    unsigned workers = 32;     // threads serving connections, each with its own store connection
    int keepAliveSeconds = 5;  // tests use 1 so that stopping is quick
    bool logRequests = true;
};

class PlatformServer {
public:
    PlatformServer(PlatformService& service, const PictureLibrary& pictures, ServerOptions options);
    ~PlatformServer();  // stops
    PlatformServer(const PlatformServer&) = delete;
    PlatformServer& operator=(const PlatformServer&) = delete;

    // Binds and serves from a background thread; false (with the reason logged) when the
    // address cannot be bound.
    bool Start();
    // The two halves of Start, for callers that need the port before the first request.
    bool Bind();
    void Serve();
    // Stops serving and joins the thread; safe to call twice.
    void Stop();

    int port() const { return port_; }
    std::string Url() const;

    // "/profile/0a1b..." → "/profile/***": the log form of a path.
    static std::string MaskPath(const std::string& path);

private:
    void Routes();

    PlatformService& service_;
    const PictureLibrary& pictures_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace devplatform
