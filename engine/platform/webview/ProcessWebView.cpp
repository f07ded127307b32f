// The desktop's in-app web view: the program tessvale-webview, started once and driven over a
// socket pair that is its standard input and output. Commands and events are one JSON object
// per line:
//   to it:   {"cmd":"load","url":...} {"cmd":"show"} {"cmd":"hide"} {"cmd":"title","text":...}
//            {"cmd":"margins","left":0,"top":0,"right":0,"bottom":0} {"cmd":"quit"}
//   from it: {"event":"ready"} {"event":"loaded","url":...} {"event":"error","text":...}
//            {"event":"message","text":...} {"event":"closed"}
// Both ends are non-blocking: a frame never waits for the program. When the program cannot
// start or ends, pages go to the browser from then on (said once).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/WebView.h"

extern char** environ;

namespace engine {
namespace {

constexpr std::size_t kMaxLine = 1 << 20;  // an event line longer than this is dropped

// An X11 or a Wayland display will do. A variable that is set but empty counts as absent, hence
// the test of its first character.
bool DisplayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Init starts the program, the setters queue commands through Send, and Poll must be called each
// frame to push out what is left and to read events. Handlers run inside Poll, except that LoadURL
// calls onError itself for a refused address. Nothing here is locked, so calls have to come from
// one thread.
class ProcessWebView final : public WebView {
public:
    explicit ProcessWebView(std::filesystem::path program) : program_(std::move(program)) {}
    ~ProcessWebView() override { Stop(); }

    void Init(WebViewHandlers handlers) override {
        handlers_ = std::move(handlers);
        Start();
    }

    void LoadURL(const std::string& url) override {
        if (!IsWebAddress(url)) {
            if (handlers_.onError) handlers_.onError("only http and https pages are opened");
            return;
        }
        // Kept before Send, because a send that fails runs Ended at once, and Ended hands this
        // very address to the browser.
        pendingUrl_ = url;
        if (fallback_) {
            OpenURLInBrowser(url);
            return;
        }
        Send({{"cmd", "load"}, {"url", url}});
    }

    void SetVisibility(bool visible) override {
        visible_ = visible;
        if (!fallback_) Send({{"cmd", visible ? "show" : "hide"}});
    }
    // After the fallback SetVisibility still records what the caller asked for, but nothing can be
    // on screen, so the answer is false.
    bool GetVisibility() const override { return visible_ && !fallback_; }

    void SetMargins(int left, int top, int right, int bottom) override {
        if (!fallback_) Send({{"cmd", "margins"}, {"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}});
    }
    void SetTitle(const std::string& title) override {
        if (!fallback_) Send({{"cmd", "title"}, {"text", title}});
    }

    // Sends first, then reads until the socket has no more, and only then splits the input into
    // lines. One line may arrive over several reads, or several lines in one.
    void Poll() override {
        if (fd_ < 0) return;
        Flush();
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                input_.append(buffer, std::size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // Zero bytes means the other end has closed. Ended resets fd_, so later calls return
            // at the top.
            Ended(got == 0 ? "the program ended" : std::strerror(errno));
            break;
        }
        // Whole lines are handled and an unfinished tail waits for the next call. With
        // {"event":"ready"} and a newline followed by {"ev, the newline is at 17, start becomes
        // 18, and erasing 18 bytes leaves {"ev. If a line makes Ended empty input_, the next find
        // returns npos and the loop stops.
        std::size_t start = 0;
        for (std::size_t end; (end = input_.find('\n', start)) != std::string::npos; start = end + 1)
            Handle(std::string_view(input_).substr(start, end - start));
        input_.erase(0, start);
        // Only a tail without a newline is left here, so this bounds the memory a program that
        // never ends its line can take: 1048576 bytes between calls.
        if (input_.size() > kMaxLine) input_.clear();
    }

private:
    // Both socket ends are close-on-exec, but the copies that dup2 makes are not, so the child
    // keeps the socket only as its standard input and output. The parent closes its copy of the
    // child's end; while it stayed open, recv would not report the end of the stream when the
    // program exits.
    void Start() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            FallBack(std::string("no socket for it: ") + std::strerror(errno));
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
        std::string path = program_.string();
        char* argv[] = {path.data(), nullptr};
        const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (error != 0) {
            ::close(pair[0]);
            // posix_spawn leaves the pid unspecified on failure; -1 keeps Stop and Ended from
            // signalling or waiting for some other process.
            pid_ = -1;
            FallBack(std::string("it could not be started: ") + std::strerror(error));
            return;
        }
        fd_ = pair[0];
        Log::Info("In-app web view started ({})", program_.filename().string());
    }

    void Stop() {
        if (fd_ >= 0) {
            Send({{"cmd", "quit"}});
            Flush();
            ::close(fd_);
            fd_ = -1;
        }
        if (pid_ > 0) {
            // It quits on the command or on the closed socket; a stuck one is ended.
            for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(10000);
            // The loop above waits up to 50 x 10 ms, half a second. If it has already reaped the
            // child, this call returns -1 rather than 0, so no signal goes to a pid that is no
            // longer ours.
            if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
    }

    void Send(const nlohmann::json& command) {
        if (fd_ < 0) return;
        // Line breaks inside strings are escaped by dump, so one command stays one line. Invalid
        // UTF-8 is replaced instead of throwing.
        output_ += command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        Flush();
    }

    // A partial send removes just the bytes that went, so the order and the rest of a command
    // survive until the next call. MSG_NOSIGNAL turns a write to a closed socket into an error;
    // without it SIGPIPE could end the whole process.
    void Flush() {
        while (fd_ >= 0 && !output_.empty()) {
            const ssize_t sent = ::send(fd_, output_.data(), output_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                output_.erase(0, std::size_t(sent));
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;  // the rest goes at the next frame
            } else {
                Ended(std::strerror(errno));
            }
        }
    }

    void Handle(std::string_view line) {
        const nlohmann::json event = engine::ParseJson(line);
        // A line that is not a JSON object is skipped, and a kind not listed below has no effect.
        if (!event.is_object()) return;
        const std::string kind = event.value("event", "");
        auto text = [&](const char* key) {
            const auto it = event.find(key);
            return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (kind == "loaded") {
            // The page has shown, so if the program ends later it is not opened a second time in
            // the browser.
            pendingUrl_.clear();
            if (handlers_.onLoaded) handlers_.onLoaded(text("url"));
        } else if (kind == "error") {
            if (handlers_.onError) handlers_.onError(text("text"));
        } else if (kind == "message") {
            if (handlers_.onMessage) handlers_.onMessage(text("text"));
        } else if (kind == "closed") {
            // Set before the handler runs, so GetVisibility already answers false inside onClosed.
            visible_ = false;
            if (handlers_.onClosed) handlers_.onClosed();
        } else if (kind == "unavailable") {
            // The program runs but has no web view to give (no WebKitGTK, no display).
            Ended(text("text"));
        }
    }

    // Closes the socket, ends and reaps the child, and drops both buffers before falling back.
    // With fd_ at -1, Send, Flush and Poll do nothing from here on, and the program is not started
    // again. The pending address is taken out before it is opened, so it goes to the browser once.
    void Ended(const std::string& why) {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        output_.clear();
        input_.clear();
        FallBack(why);
        // The page asked for last has not shown: the browser shows it.
        if (!pendingUrl_.empty()) OpenURLInBrowser(std::exchange(pendingUrl_, std::string()));
    }

    // The flag is never cleared, so the warning appears once per view and each later LoadURL goes
    // to the browser.
    void FallBack(const std::string& why) {
        if (!fallback_)
            Log::Warn("No in-app web view ({}: {}); pages open in the browser", program_.filename().string(), why);
        fallback_ = true;
        visible_ = false;
    }

    std::filesystem::path program_;
    WebViewHandlers handlers_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string input_;
    std::string output_;
    std::string pendingUrl_;
    bool visible_ = false;
    bool fallback_ = false;
};

}  // namespace

// Checks what can be known before starting anything and returns the plain browser view if it
// fails. The error_code form of exists does not throw; an error counts as not found. A program
// that exists but cannot be started is dealt with later, in Start.
std::unique_ptr<WebView> CreateDesktopWebView(const std::filesystem::path& program) {
    std::error_code ec;
    std::string why;
    if (!DisplayPresent())
        why = "no display";
    else if (program.empty() || !std::filesystem::exists(program, ec))
        why = "tessvale-webview not found";
    if (!why.empty()) {
        Log::Warn("No in-app web view ({}); pages open in the browser", why);
        return CreateBrowserWebView();
    }
    return std::make_unique<ProcessWebView>(program);
}

}  // namespace engine
