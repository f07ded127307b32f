/*
 * Checks how service settings are put together from a JSON file, environment variables and
 * explicit overrides, each later source beating the one before. The main fixture clears the
 * relevant variables first, so a test sees only what it sets itself. Other tests cover what is
 * refused or reported: bad files, unknown names, invalid positions and plain http hosts.
 * Throughout, the log is captured to check that warnings appear as often as intended and that key
 * values do not appear in it.
 */
#include "engine/platform/AppFolders.h"
#include "engine/platform/ServiceSettings.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ScopedEnv.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using engine::testing::LogCapture;
using engine::testing::ScopedEnv;
using engine::testing::TempDir;
using ::testing::HasSubstr;

// A settings folder and an environment with none of our variables set.
class ServiceSettingsTest : public ::testing::Test {
protected:
    // Walks the settings' own field table, so a field added there is cleared here without further
    // work. The guards live as long as the fixture; those made inside a test are destroyed
    // earlier, so overlapping changes to one variable are undone in reverse order.
    ServiceSettingsTest() {
        for (const auto& field : ServiceSettings::Fields())
            cleanEnv.push_back(std::make_unique<ScopedEnv>(field.envVar, std::nullopt));
    }
    void WriteFile(const std::string& text) { std::ofstream(file) << text; }
    ServiceSettings Load() { return ServiceSettings::Load(file); }

    TempDir dir{"settings"};
    std::filesystem::path file = dir / "settings.json";
    std::vector<std::unique_ptr<ScopedEnv>> cleanEnv;
    LogCapture log;
};

// Follows rootUrl through every layer: "file.test" from the file, then "env.test" from the
// environment, then "cli.test" from the override. Other fields stop at an earlier layer and show
// that it holds when nothing stronger is given.
TEST_F(ServiceSettingsTest, OverridesBeatEnvironmentBeatsFile) {
    WriteFile(R"({"rootUrl": "https://file.test", "apiKey": "file-key", "profileUrl": "https://file.test/me",
                  "gamesUrl": "https://file.test/games"})");
    ScopedEnv envHost("TESSVALE_PLATFORM_URL", "https://env.test/");
    ScopedEnv envGeocode("TESSVALE_GEOCODE_URL", "https://geo.test/json");
    ScopedEnv envProfile("TESSVALE_PROFILE_URL", "");  // empty counts as unset
    ScopedEnv envGames("TESSVALE_GAMES_URL", "https://env.test/games");

    ServiceSettings settings = Load();
    EXPECT_EQ(settings.rootUrl, "https://env.test") << "the trailing '/' is dropped";
    EXPECT_EQ(settings.apiKey, "file-key");
    EXPECT_EQ(settings.geocodeUrl, "https://geo.test/json");
    EXPECT_EQ(settings.profileUrl, "https://file.test/me");
    EXPECT_EQ(settings.gamesUrl, "https://env.test/games");
    EXPECT_TRUE(settings.signUpUrl.empty());
    EXPECT_TRUE(settings.HasPlatformService());

    // Three spellings are accepted for a setting: the command-line flag with its dashes, the JSON
    // key, and the flag name without dashes.
    settings.ApplyOverrides({{"--platform-url", "https://cli.test"}, {"apiKey", "cli-key"}, {"games-url", ""}});
    EXPECT_EQ(settings.rootUrl, "https://cli.test");
    EXPECT_EQ(settings.apiKey, "cli-key");
    EXPECT_EQ(settings.gamesUrl, "") << "an explicit empty override clears the value";
    // Settings that the overrides do not name keep their earlier value.
    EXPECT_EQ(settings.geocodeUrl, "https://geo.test/json");
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());

    settings.ApplyOverrides({{"no-such-setting", "x"}});
    EXPECT_EQ(log.Count("no-such-setting"), 1u);
}

TEST_F(ServiceSettingsTest, EveryFieldHasItsEnvironmentVariable) {
    for (const auto& field : ServiceSettings::Fields()) {
        SCOPED_TRACE(field.key);
        // Location is the exception because its text must parse as a position. Other fields take a
        // value built from their own key, such as "v-apiKey", so a variable wired to the wrong
        // member would be noticed.
        const std::string value =
            field.member == &ServiceSettings::location ? "1.5,2.5" : std::string("v-") + field.key;
        ScopedEnv env(field.envVar, value);
        // field.member is a pointer to member, so this reads the one string that the table ties to
        // the variable.
        EXPECT_EQ(Load().*(field.member), value);
    }
}

// A file is taken whole or not at all: in the third text rootUrl is fine, yet it is dropped
// because apiKey is a number.
TEST_F(ServiceSettingsTest, ABadFileGivesOneWarningAndTheDefaults) {
    ScopedEnv envGeocode("TESSVALE_GEOCODE_URL", "https://geo.test/json");
    const char* badFiles[] = {
        "{\"rootUrl\": \"https://file.test\"",                  // cut short
        "[\"rootUrl\", \"https://file.test\"]",                 // not an object
        "{\"rootUrl\": \"https://file.test\", \"apiKey\": 5}",  // a value that is not text
    };
    for (const char* text : badFiles) {
        SCOPED_TRACE(text);
        log.Clear();
        WriteFile(text);
        const ServiceSettings settings = Load();
        EXPECT_EQ(settings.rootUrl, "");
        EXPECT_EQ(settings.apiKey, "");
        EXPECT_EQ(settings.geocodeUrl, "https://geo.test/json") << "the environment still applies";
        ASSERT_EQ(log.Lines(LogLevel::Warn).size(), 1u);
        EXPECT_THAT(log.Lines(LogLevel::Warn)[0], HasSubstr(file.string()));
    }
}

TEST_F(ServiceSettingsTest, MissingFileIsQuietAndUnknownKeysAreNamed) {
    EXPECT_FALSE(Load().HasPlatformService());
    EXPECT_TRUE(log.Lines(LogLevel::Warn).empty());

    // Keys are compared with case, so "rootURL" is an unknown key: it is named in the log and does
    // not disturb the correct one.
    WriteFile(R"({"rootUrl": "https://file.test", "rootURL": "typo"})");
    EXPECT_EQ(Load().rootUrl, "https://file.test");
    EXPECT_EQ(log.Count("\"rootURL\""), 1u);
}

TEST_F(ServiceSettingsTest, KeyValuesAreNeverLogged) {
    // The invalid location makes loading log a warning while a key is present, which adds one more
    // line to be checked.
    WriteFile(R"({"rootUrl": "https://file.test", "apiKey": "KEY-SECRET-1", "location": "oops"})");
    ScopedEnv envKey("TESSVALE_GEOCODE_KEY", "KEY-SECRET-2");
    ServiceSettings settings = Load();
    settings.ApplyOverrides({{"api-key", "KEY-SECRET-3"}, {"bogus", "x"}});
    settings.LogSummary();
    // Writes the keys through the general log call, so the test also requires the log itself to
    // mask them, not just LogSummary. The doubled braces are literal braces in the format string.
    Log::Info(R"(a careless line: {{"apiKey":"{}","geocodeKey":"{}"}})", settings.apiKey, settings.geocodeKey);

    EXPECT_TRUE(log.Contains("https://file.test")) << "the summary was logged";
    for (const auto& line : log.Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET"))) << line;
}

TEST_F(ServiceSettingsTest, AFileThatBreaksInsideTheKeyNeverShowsIt) {
    // The parser's own message quotes the last token it read: here, the key.
    const char* badFiles[] = {
        "{\"rootUrl\": \"https://file.test\", \"apiKey\": \"KEY-SECRET-TRUNCATED",   // cut short in the key
        "{\"rootUrl\": \"https://file.test\", \"apiKey\": \"KEY-SECRET\tPASTED\"}",  // a raw tab
        "{\"apiKey\": \"KEY-SECRET\nPASTED\", \"rootUrl\": \"https://file.test\"}",  // a raw line feed
        "{\"geocodeKey\": \"KEY-SECRET\\q\"}",                                       // a bad escape
    };
    for (const char* text : badFiles) {
        SCOPED_TRACE(text);
        log.Clear();
        WriteFile(text);
        EXPECT_EQ(Load().apiKey, "");
        ASSERT_EQ(log.Lines(LogLevel::Warn).size(), 1u);
        // The warning gives the position of the error instead of the parser's wording, which is
        // what keeps the quoted token out of the log.
        EXPECT_THAT(log.Lines(LogLevel::Warn)[0], HasSubstr("not valid JSON (syntax error at byte"));
        for (const auto& line : log.Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET"))) << line;
    }
}

// ctest runs every test with TESSVALE_PLATFORM_URL set, as a developer's shell might.
TEST(TestEnvironment, TheDevelopersSettingsNeverReachATest) {
    // rfind with position 0 can match only at the start, so this tests for the prefix. The environ
    // array ends with a null pointer.
    for (char** entry = environ; *entry; ++entry) EXPECT_NE(std::string(*entry).rfind("TESSVALE_", 0), 0u) << *entry;
    const std::filesystem::path& home = engine::testing::IsolatedHome();
    ASSERT_FALSE(home.empty());
    const AppFolders folders("assets");
    EXPECT_EQ(folders.ConfigPath(), home / "config" / "tessvale");
    EXPECT_EQ(folders.PersistentDataPath(), home / "data" / "tessvale");
    // Loads from the path that the application folders give, which lies in the isolated home, so a
    // settings file in the real home is not picked up.
    const ServiceSettings settings = ServiceSettings::Load(folders.ConfigPath() / "settings.json");
    EXPECT_FALSE(settings.HasPlatformService());
    EXPECT_EQ(settings.apiKey, "");
}

// Accepts two numbers separated by one comma, with optional spaces and plus signs. Latitude ends
// at 90 and longitude at 180 degrees, so 91 and 181 are refused instead of being wrapped or
// clamped.
TEST_F(ServiceSettingsTest, LocationIsAPositionOrNothing) {
    struct Case {
        const char* text;
        bool valid;
        double latitude;
        double longitude;
    };
    const Case cases[] = {
        {"40.7128,-74.006", true, 40.7128, -74.006},
        {" -33.9 , 151.2 ", true, -33.9, 151.2},
        {"+1,+2", true, 1, 2},
        {"91,0", false, 0, 0},
        {"0,181", false, 0, 0},
        {"40.7", false, 0, 0},
        {"north,east", false, 0, 0},
        {"1,2,3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto point = ParseGeoPoint(c.text);
        // Asserted, so the coordinates below are compared only when the presence of a point is as
        // expected.
        ASSERT_EQ(point.has_value(), c.valid);
        if (point) {
            EXPECT_DOUBLE_EQ(point->latitude, c.latitude);
            EXPECT_DOUBLE_EQ(point->longitude, c.longitude);
        }
    }

    // A position that does not parse is treated as not set, and a single log line quotes the text.
    ScopedEnv env("TESSVALE_LOCATION", "somewhere");
    log.Clear();
    const ServiceSettings settings = Load();
    EXPECT_EQ(settings.location, "");
    EXPECT_FALSE(settings.fixedLocation());
    EXPECT_EQ(log.Count("somewhere"), 1u);
}

TEST_F(ServiceSettingsTest, NoServiceIsReportedOncePerProcess) {
    // Whether the notice has been given is remembered for the whole process, so an earlier test
    // could have used it up already.
    detail::ResetPlatformServiceNotice();
    ServiceSettings configured = Load();
    configured.ApplyOverrides({{"rootUrl", "https://cli.test"}});
    // A check that succeeds must neither log nor use up the one notice.
    EXPECT_TRUE(configured.CheckPlatformService());

    const ServiceSettings none = Load();
    EXPECT_FALSE(none.CheckPlatformService());
    EXPECT_FALSE(none.CheckPlatformService());
    // A freshly loaded object stays quiet too, because the memory belongs to the process and not
    // to the instance.
    EXPECT_FALSE(Load().CheckPlatformService());

    EXPECT_EQ(log.Count("No platform service is configured"), 1u);
    // The notice has to be the first warning, and it names all three ways to configure the
    // service: the file, the variable and the flag.
    const std::string line = log.Lines(LogLevel::Warn).at(0);
    EXPECT_THAT(line, HasSubstr(file.string()));
    EXPECT_THAT(line, HasSubstr("TESSVALE_PLATFORM_URL"));
    EXPECT_THAT(line, HasSubstr("--platform-url"));
}

// Needs a running engine, since Current() refers to the settings held by PlatformServices.
class ServiceSettingsInEngineTest : public engine::testing::EngineTest {};

TEST_F(ServiceSettingsInEngineTest, CurrentIsThePlatformsSettings) {
    ServiceSettings& current = ServiceSettings::Current();
    // Compares addresses: both must be the same object, so that an override made through one is
    // seen through the other.
    EXPECT_EQ(&current, &PlatformServices::Get().settings());
    EXPECT_EQ(current.settingsFile, PlatformServices::Get().folders().ConfigPath() / "settings.json");
    // A loopback address, so the rule against plain http hosts does not reject it.
    current.ApplyOverrides({{"rootUrl", "http://127.0.0.1:1"}});
    EXPECT_EQ(ServiceSettings::Current().rootUrl, "http://127.0.0.1:1");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Passwords and tokens go to the host: plain http is taken only for this machine.
TEST_F(ServiceSettingsTest, APlainHttpHostIsRefusedUnlessItIsThisMachine) {
    const struct {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://api.example.test", true}, {"http://127.0.0.1:8080", true},
        {"http://localhost:9000", true},    {"http://[::1]:9000", true},
        {"http://127.0.0.9", true},         {"http://api.example.test", false},
        {"http://127.example.test", false}, {"http://10.0.0.1", false},
        {"HTTP://api.example.test", false}, {"http://user@127.0.0.1.evil.test", false},
    };
    for (const auto& c : cases) {
        log.Clear();
        // Built without a file or the environment, so the override is the only possible source of
        // a host.
        ServiceSettings settings;
        settings.ApplyOverrides({{"rootUrl", c.url}});
        EXPECT_EQ(settings.HasPlatformService(), c.kept) << c.url;
        if (!c.kept && std::string(c.url).starts_with("http://"))
            EXPECT_TRUE(log.Contains("refused: it must be https")) << c.url;
    }
}

}  // namespace
}  // namespace engine
