// The real tessvale-webview under a private Xvfb: the game's side of the pipe starts it, has it
// load a page from a loopback server, and reads back the page-loaded and script-message events
// frame by frame. Skipped when there is no Xvfb.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/platform/WebView.h"
#include "engine/testing/LoopbackServer.h"
#include "engine/testing/ScopedEnv.h"

// Drives the desktop web view through the engine's interface in two settings: with an X server
// started for the test, and with no display at all. In the first, the server must be up before
// DISPLAY names it, and DISPLAY must be set before the view is created. Events reach the test
// through callbacks that append to local vectors while Poll is called. In the second, the address
// has to arrive at an installed browser opener instead.
extern char** environ;

namespace {

// An X server of the test's own on a display number no one else uses.
class PrivateXvfb {
public:
    PrivateXvfb() {
        // Gives a number from 300 to 899. Process id 12345, for example, leaves 345 and so uses
        // display :645, which keeps clear of the low numbers that desktop sessions normally take.
        display_ = ":" + std::to_string(300 + getpid() % 600);
        std::string number = display_;
        // The arguments are writable arrays because posix_spawnp takes pointers to non-const char,
        // which string literals cannot supply.
        char program[] = "Xvfb";
        char noTcp[] = "-nolisten";
        char tcp[] = "tcp";
        char screen[] = "-screen";
        char zero[] = "0";
        char size[] = "1024x768x24";
        char* argv[] = {program, number.data(), noTcp, tcp, screen, zero, size, nullptr};
        if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) {
            // The process id is not reliable after a failed spawn. Resetting it makes the
            // destructor skip its cleanup, and ready_ stays false so the test is skipped.
            pid_ = -1;
            return;
        }
        // The socket is named after the number without its colon: display :645 has the socket
        // X645. Its appearance is the sign that the server has started.
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        // Waits at most 500 x 10 ms, about 5 seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready_ = std::filesystem::exists(socket);
    }
    ~PrivateXvfb() {
        // The guard matters because kill with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the child, so no zombie remains and the server is gone before the test
            // continues.
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string display_;
};

TEST(WebViewProcess, LoadsALoopbackPageAndReportsItLoadedAndItsScriptMessage) {
    if (!std::filesystem::exists(TESSVALE_WEBVIEW_PROGRAM)) GTEST_SKIP() << "tessvale-webview was not built";
    // Declared first, so it is destroyed last, and the display outlives the window shown on it.
    PrivateXvfb x;
    if (!x.ready()) GTEST_SKIP() << "no Xvfb to show a window on";
    engine::testing::ScopedEnv display("DISPLAY", x.display());
    // GTK can prefer a Wayland session when one is announced, which would put the window on the
    // developer's own desktop.
    engine::testing::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);

    engine::testing::LoopbackServer server;
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<html><head><title>Hello</title></head><body>Hi"
            "<script>window.webkit.messageHandlers.tessvale.postMessage('page says hi');</script>"
            "</body></html>",
            "text/html");
    });
    ASSERT_TRUE(server.Start());

    std::vector<std::string> loaded, messages, errors;
    auto view = engine::CreateDesktopWebView(TESSVALE_WEBVIEW_PROGRAM);
    view->Init({.onMessage = [&](const std::string& m) { messages.push_back(m); },
                .onError = [&](const std::string& e) { errors.push_back(e); },
                .onLoaded = [&](const std::string& u) { loaded.push_back(u); },
                .onClosed = {}});
    view->SetTitle("A PAGE");
    view->SetMargins(0, 110, 0, 0);
    view->LoadURL(server.Url("/page"));
    EXPECT_FALSE(view->GetVisibility());

    // Polled like a frame: each call returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (loaded.empty() && std::chrono::steady_clock::now() < deadline) {
        const auto start = std::chrono::steady_clock::now();
        view->Poll();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "a poll waited";
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // Stops the test before loaded[0] is read from an empty vector, and prints the first reported
    // error if there was one.
    ASSERT_EQ(loaded.size(), 1u) << (errors.empty() ? "no event" : errors.front());
    EXPECT_EQ(loaded[0], server.Url("/page"));
    // The script's message and the load event are separate and may come in either order. If the
    // message is already here the loop does not run; otherwise it gets about one more second.
    for (int i = 0; i < 60 && messages.empty(); ++i) {
        view->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_EQ(messages, std::vector<std::string>{"page says hi"});
    view->SetVisibility(true);
    EXPECT_TRUE(view->GetVisibility());
    view.reset();  // quits the program
}

TEST(WebViewProcess, WithoutADisplayPagesGoToTheBrowser) {
    engine::testing::ScopedEnv display("DISPLAY", std::nullopt);
    engine::testing::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    std::vector<std::string> opened;
    engine::InstallBrowserOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto view = engine::CreateDesktopWebView(TESSVALE_WEBVIEW_PROGRAM);
    view->Init({});
    view->LoadURL("https://example.test/page");
    // No Poll comes before this check, so LoadURL itself must hand the address over.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/page"});
    EXPECT_FALSE(view->GetVisibility());
    // The installed lambda refers to the local vector, so it must be replaced before the test
    // returns.
    engine::InstallBrowserOpener(nullptr);
}

}  // namespace
