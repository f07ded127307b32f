/*
 * Checks the engine's logger by sending messages through it and reading them back from a
 * LogCapture attached for the scope of the test. The output level is shared by the whole process,
 * so the fixture restores it around each test. Captured lines are compared with real stderr in one
 * case, since the output level filters stderr but not a capture. The remaining cases cover masking
 * of secret values, format errors at run time and level names.
 */
#include "engine/core/Log.h"
#include "engine/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using engine::testing::LogCapture;
using ::testing::ElementsAre;

// Each test may change the output level; put it back afterwards.
class LogTest : public ::testing::Test {
protected:
    void TearDown() override { Log::SetLevel(saved_); }

private:
    // gtest builds a new fixture for each test, so this initializer reads the level before the
    // test body can change it.
    LogLevel saved_ = Log::GetLevel();
};

TEST_F(LogTest, CaptureRecordsExactMessagesAndLevels) {
    LogCapture capture;
    Log::Info("loaded {} of {}", 3, "levels");
    Log::Warn("slow frame");
    Log::Error("disk {}", "full");

    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"loaded 3 of levels", "slow frame", "disk full"}));
    EXPECT_EQ(capture.Lines(LogLevel::Warn), std::vector<std::string>{"slow frame"});
    EXPECT_EQ(capture.Entries().at(2).level, LogLevel::Error);
    EXPECT_TRUE(capture.Contains("of levels"));
    // The letter occurs three times, twice in "loaded 3 of levels" and once in "slow frame", yet
    // two lines contain it.
    EXPECT_EQ(capture.Count("o"), 2u);  // lines, not occurrences
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LogTest, CaptureSeesEveryLevelWhateverTheOutputLevel) {
    Log::SetLevel(LogLevel::Off);
    {
        // Both captures receive each line; the inner one does not take it from the outer. The
        // scope must close before the ShouldLog checks, because an attached capture lets every
        // level through.
        LogCapture outer;
        LogCapture inner;
        Log::Trace("t");
        Log::Debug("d");
        EXPECT_EQ(inner.Lines(), (std::vector<std::string>{"t", "d"}));
        EXPECT_EQ(outer.Lines(), inner.Lines());
    }
    // With no capture attached, filtering happens before any formatting again.
    EXPECT_FALSE(Log::ShouldLog(LogLevel::Critical));
    Log::SetLevel(LogLevel::Info);
    EXPECT_FALSE(Log::ShouldLog(LogLevel::Debug));
    EXPECT_TRUE(Log::ShouldLog(LogLevel::Info));
}

TEST_F(LogTest, StderrHonoursTheLevelAndShowsMaskedLines) {
    LogCapture capture;
    Log::SetLevel(LogLevel::Warn);
    ::testing::internal::CaptureStderr();
    Log::Info("quiet line");
    Log::Warn("login failed: password=hunter2&user=bob");
    // Ends the redirection and returns the text written since it began, so both log calls have to
    // come first.
    const std::string out = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(out.find("quiet line"), std::string::npos);
    // Masking stops at the ampersand, so the user field survives.
    EXPECT_NE(out.find("[warning] login failed: password=***&user=bob\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("hunter2"), std::string::npos);
    EXPECT_EQ(capture.Count("quiet line"), 1u);
}

TEST_F(LogTest, EveryPathToTheLoggerIsMasked) {
    LogCapture capture;
    // The doubled braces are fmt escapes for literal ones, leaving one placeholder. Key and value
    // meet only once the text is formatted, so masking has to work on the finished line.
    Log::Info(R"(sent {{"user":"bob","password":"{}"}})", "hunter2");
    Log::Logger()->info("refresh with refreshToken={}", "r-123");
    spdlog::get("tessvale")->warn(R"(header accessToken: abc)");
    spdlog::info("default logger password: pw");

    EXPECT_THAT(capture.Lines(), ElementsAre(R"(sent {"user":"bob","password":"***"})", "refresh with refreshToken=***",
                                             "header accessToken: ***", "default logger password: ***"));
}

TEST_F(LogTest, BadRuntimeFormatIsLoggedNotThrown) {
    LogCapture capture;
    Log::Info(fmt::runtime("needs {} {}"), 1);
    // A fatal assertion, because the next line indexes element 0.
    ASSERT_EQ(capture.Lines(LogLevel::Error).size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // formatter's own error text open.
    EXPECT_EQ(capture.Lines(LogLevel::Error)[0].rfind("Bad log format string \"needs {} {}\": ", 0), 0u);
}

TEST_F(LogTest, ParsesLevelNames) {
    const std::pair<const char*, LogLevel> names[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
        {"WARN", LogLevel::Warn},   {"error", LogLevel::Error}, {"critical", LogLevel::Critical},
        {"off", LogLevel::Off},
    };
    for (const auto& [name, level] : names) {
        EXPECT_EQ(Log::ParseLevel(name), level) << name;
        EXPECT_TRUE(Log::SetLevelByName(name));
        EXPECT_EQ(Log::GetLevel(), level);
    }
    for (const char* bad : {"", "verbose", "warning ", "inf"}) EXPECT_FALSE(Log::ParseLevel(bad)) << bad;

    Log::SetLevel(LogLevel::Error);
    // A rejected name returns false and leaves the level at Error.
    EXPECT_FALSE(Log::SetLevelByName("loud"));
    EXPECT_EQ(Log::GetLevel(), LogLevel::Error);
}

}  // namespace
}  // namespace engine
