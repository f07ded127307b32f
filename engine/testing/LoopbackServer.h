#pragma once
// A real HTTP server on 127.0.0.1 for network tests, on a free port, served from a background
// thread. Register routes first, then Start():
//
//   LoopbackServer server;
//   server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
//   ASSERT_TRUE(server.Start());
//   client.Send({.url = server.Url("/hello")});
//
// Handlers run on the server's threads. Idle keep-alive connections are closed after 1 s so
// that stopping never waits long.

#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace engine::testing {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();  // stops the server
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Route registration, passed on to cpp-httplib (before Start only).
    LoopbackServer& Get(const std::string& pattern, httplib::Server::Handler handler);
    LoopbackServer& Post(const std::string& pattern, httplib::Server::Handler handler);
    httplib::Server& server() { return server_; }

    // Binds a free port and returns once the server accepts connections (bounded wait of a
    // few seconds). Returns false, with the reason on stderr, if it does not come up.
    bool Start();
    // Stops serving and joins the thread; safe to call twice.
    void Stop();

    bool running() const { return thread_.joinable(); }
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path = "") const;

private:
    bool AcceptsConnections() const;

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace engine::testing
