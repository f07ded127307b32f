// Runs the built game: a screenshot of the last frame, the statistics line, and the one-line
// advice when there is no display at all.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <stb_image.h>

#include "engine/testing/TempDir.h"

namespace {

// An exit code of -1 means the command did not end by a normal exit.
struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
    std::string lastStdoutLine;
};

// Runs the game with `environment` prefixed (an `env` argument list) and `arguments`.
RunResult RunApp(const engine::testing::TempDir& dir, const std::string& environment, const std::string& arguments) {
    // The two streams go to separate files so that the last line of stdout can be told apart from
    // anything on stderr.
    const auto out = dir.Path() / "stdout.txt", err = dir.Path() / "stderr.txt";
    const std::string command = "env " + environment + " '" + std::string(TESSVALE_APP_PATH) + "' --data-dir '" +
                                (dir.Path() / "data").string() + "' " + arguments + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not the exit code itself, so the code has to be unpacked
    // from it.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out), e(err);
    const std::string stdoutText{std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>()};
    // All of stdout comes first and then all of stderr, so the order of the text says nothing
    // about when it was printed.
    result.output = stdoutText + std::string{std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>()};
    std::istringstream lines(stdoutText);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) result.lastStdoutLine = line;
    return result;
}

// Builds NAME=value arguments for env. The temporary folder serves as the runtime directory, and
// an empty DISPLAY counts as none, which selects the offscreen driver.
std::string OffscreenEnvironment(const engine::testing::TempDir& dir) {
    const char* display = std::getenv("DISPLAY");
    // Use the display when there is one (Xvfb), else the offscreen driver.
    return std::string("XDG_RUNTIME_DIR='") + dir.Path().string() + "' " +
           (display && *display ? "" : "SDL_VIDEODRIVER=offscreen");
}

TEST(AppRun, ScreenshotOfTheFinalFrameAndStatsLine) {
    engine::testing::TempDir dir("app-shot");
    const auto png = dir.Path() / "shot.png";
    const RunResult run = RunApp(dir, OffscreenEnvironment(dir),
                                 "--scene RenderDemo --frames 3 --stats --screenshot '" + png.string() + "'");
    // Exit code 2 together with the advice text means that no window could be opened, which skips
    // the test; any other failure goes on to the assertion below and fails it.
    if (run.exitCode == 2 && run.output.find("SDL_VIDEODRIVER=offscreen") != std::string::npos)
        GTEST_SKIP() << "No window could be opened here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes each pixel 4 bytes whatever the PNG holds; `channels` receives
    // the file's own count.
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << "not a readable PNG: " << stbi_failure_reason();
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The top rows show sky (blue), the middle something else (the scene).
    const unsigned char* top = pixels + size_t(4 * 1280 + 640) * 4;
    // The sample is row 4, column 640: (4 * 1280 + 640) * 4 is byte 23040. Blue at offset 2 must
    // beat red at offset 0 by more than 40.
    EXPECT_GT(top[2], top[0] + 40);
    stbi_image_free(pixels);
    // The last line: frames=3 median_frame_ms=X draw_calls=Y with Y > 0.
    EXPECT_EQ(run.lastStdoutLine.rfind("frames=3 median_frame_ms=", 0), 0u) << run.lastStdoutLine;
    const auto calls = run.lastStdoutLine.find(" draw_calls=");
    ASSERT_NE(calls, std::string::npos);
    // " draw_calls=" is 12 characters long, so the substring starts at the number, and std::stoi
    // stops at the first character that is not a digit.
    EXPECT_GT(std::stoi(run.lastStdoutLine.substr(calls + 12)), 0);
}

TEST(AppRun, WithoutADisplayItSaysHowToRunInOneLine) {
    engine::testing::TempDir dir("app-nodisplay");
    // Each -u removes a variable from the child's environment, so the result is the same on a
    // machine that does have a display.
    const RunResult run = RunApp(dir, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 2");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.output;
    // Counted over stdout and stderr together, so one extra log line on either stream fails the
    // test.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;

    // Headless keeps working and draws nothing.
    const RunResult headless = RunApp(dir, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                      "--headless --frames 3 --frame-dt 0.02 --stats");
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_EQ(headless.lastStdoutLine.rfind("frames=3 ", 0), 0u) << headless.lastStdoutLine;
    // The same variables are removed here, which shows that --headless needs no display, while the
    // statistics line is still printed.
    EXPECT_NE(headless.lastStdoutLine.find("draw_calls=0"), std::string::npos) << headless.lastStdoutLine;
}

// Both folders hold a settings file with the same key but different values, so the output reveals
// which one was read. The data folder here is the one RunApp passes as --data-dir.
TEST(AppRun, SettingsComeFromTheConfigFolderNotTheDataFolder) {
    engine::testing::TempDir dir("app-settings");
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "config");
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before the game starts.
    std::ofstream(dir / "data" / "settings.json") << R"({"rootUrl": "https://data-folder.test"})";
    std::ofstream(dir / "config" / "settings.json")
        << R"({"rootUrl": "https://config.test", "apiKey": "KEY-SECRET-9"})";
    const RunResult run =
        RunApp(dir, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
               "--headless --frames 1 --frame-dt 0.02 --config-dir '" + (dir / "config").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Service settings: rootUrl https://config.test, apiKey set"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("data-folder.test"), std::string::npos) << run.output;
    // The log may say that the key is set but must not show it. Searching for just the beginning
    // of the value also catches a shortened print.
    EXPECT_EQ(run.output.find("KEY-SECRET"), std::string::npos) << run.output;
}

}  // namespace
