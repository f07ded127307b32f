#include "engine/testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace engine::testing {

LoopbackServer::LoopbackServer() { server_.set_keep_alive_timeout(1); }

LoopbackServer::~LoopbackServer() { Stop(); }

LoopbackServer& LoopbackServer::Get(const std::string& pattern, httplib::Server::Handler handler) {
    server_.Get(pattern, std::move(handler));
    return *this;
}

LoopbackServer& LoopbackServer::Post(const std::string& pattern, httplib::Server::Handler handler) {
    server_.Post(pattern, std::move(handler));
    return *this;
}

bool LoopbackServer::Start() {
    if (running()) return true;
    // Binding here, on the caller's thread, means the port is known and the socket is listening
    // before the serving thread even starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        std::fprintf(stderr, "LoopbackServer: could not bind a port on 127.0.0.1\n");
        port_ = -1;
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });

    // There is no ready signal in this cpp-httplib: wait until it runs and a connection is accepted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (server_.is_running() && AcceptsConnections()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "LoopbackServer: the server on port %d did not come up\n", port_);
    Stop();
    return false;
}

void LoopbackServer::Stop() {
    if (!thread_.joinable()) return;
    // stop() only works once the listen loop runs; wait for it briefly if it has not begun.
    for (int i = 0; i < 2500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    server_.stop();
    thread_.join();
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool LoopbackServer::AcceptsConnections() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

}  // namespace engine::testing
