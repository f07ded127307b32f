// The tessvale-platform program itself: add-account reads the password from standard input,
// events lists what was stored, serve creates the demo account once, writes the game's
// settings and answers sign-ins until it is told to stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/testing/TempDir.h"
#include "platform/core/SqliteStore.h"

namespace devplatform {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using json = nlohmann::json;

// Runs the built program through a shell, each test with a data folder inside its own TempDir, and
// checks exit status, printed text and the files left behind. RunPlatform covers commands that end
// by themselves: input goes in through a file and output comes back over a pipe. The serve test
// keeps its own pipe open instead, because the program has to stay up while an HTTP client talks
// to it. The tests open the database themselves only while no program run is using it.
struct ProgramRun {
    int status;
    std::string output;  // standard output and error
};

// Runs the program with `arguments` (shell words), feeding `input` on its standard input.
ProgramRun RunPlatform(const engine::testing::TempDir& dir, const std::string& arguments, const std::string& input) {
    const std::filesystem::path inputFile = dir / "input.txt";
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the shell opens it. Each run truncates the file; empty input leaves it
    // empty, and the program meets end of file at once.
    std::ofstream(inputFile) << input;
    // The paths are quoted for the shell, but the arguments go in bare so that one string can hold
    // several words. Merging standard error into the pipe lets tests look for a message on either
    // stream.
    const std::string command = std::string(TESSVALE_PLATFORM_BIN) + " --data-dir '" + (dir / "data").string() + "' " +
                                arguments + " < '" + inputFile.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the command and returns a wait status, not an exit code: on Linux, exit
    // code 2 arrives as 512. It is unpacked below, where anything but a normal exit becomes -1.
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A file that cannot be opened gives an empty string, which json::parse then rejects with an
// exception that fails the test.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlatformCommandLine, AddAccountTakesThePasswordFromStandardInput) {
    engine::testing::TempDir dir("platform-cli");
    const ProgramRun added =
        RunPlatform(dir, "add-account Nia@Example.test --first-name Nia --zip 94103", "a long password\n");
    EXPECT_EQ(added.status, 0) << added.output;
    EXPECT_THAT(added.output, HasSubstr("Account created: nia@example.test"));
    EXPECT_THAT(added.output, Not(HasSubstr("a long password")));

    // The same data folder is used again, so this run meets the account made above. The address
    // was typed with capitals there and in lower case here, and still counts as the same one.
    const ProgramRun again = RunPlatform(dir, "add-account nia@example.test", "another password\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.output, HasSubstr("this address has an account"));
    const ProgramRun weak = RunPlatform(dir, "add-account bo@example.test", "short\n");
    EXPECT_EQ(weak.status, 1);
    EXPECT_THAT(weak.output, HasSubstr("at least 8 characters"));
    // With no password on standard input the status is 2, apart from the 1 given when an account
    // is refused.
    const ProgramRun none = RunPlatform(dir, "add-account bo@example.test", "");
    EXPECT_EQ(none.status, 2);

    // Settings were made at first use, with a key of their own, readable by the owner only.
    const json settings = json::parse(Read(dir / "data/settings.json"));
    EXPECT_EQ(settings["apiKey"].get<std::string>().size(), 40u);
    EXPECT_EQ(std::filesystem::status(dir / "data/settings.json").permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
    SqliteStore store(dir / "data/platform.db");
    const auto account = store.FindAccountByEmail("nia@example.test");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->zipCode, "94103");
}

TEST(PlatformCommandLine, EventsListsTheStoredEvents) {
    engine::testing::TempDir dir("platform-cli");
    ASSERT_EQ(RunPlatform(dir, "add-account ana@example.test", "a long password\n").status, 0);
    {
        // The inner block closes this store before the program opens the same file.
        SqliteStore store(dir / "data/platform.db");
        const auto id = store.FindAccountByEmail("ana@example.test")->id;
        // Fixed times one second apart make both the order and the printed time predictable:
        // 1,800,000,000 seconds after the epoch is 2027-01-15T08:00:00Z.
        store.RecordEvents(id, "orvanegames.tessvale", {{"appOpened", R"({"opened":true})"}}, {}, 1'800'000'000);
        store.RecordEvents(id, "orvanegames.tessvale", {{"scoreUpdate", R"({"rating":"great"})"}}, {}, 1'800'000'001);
    }
    const ProgramRun all = RunPlatform(dir, "events", "");
    EXPECT_EQ(all.status, 0);
    // The second search text includes the padding between name and data, so it pins the column
    // layout too.
    const auto opened = all.output.find("appOpened"),
               score = all.output.find(R"(scoreUpdate          {"rating":"great"})");
    ASSERT_NE(opened, std::string::npos) << all.output;
    ASSERT_NE(score, std::string::npos) << all.output;
    EXPECT_LT(opened, score) << "oldest first";
    EXPECT_THAT(all.output, HasSubstr("2027-01-15T08:00:00Z  ana@example.test"));
    const ProgramRun scores = RunPlatform(dir, "events --name scoreUpdate --player ANA@example.test", "");
    EXPECT_THAT(scores.output, Not(HasSubstr("appOpened")));
    EXPECT_THAT(scores.output, HasSubstr("scoreUpdate"));
    EXPECT_THAT(RunPlatform(dir, "events --player bob@example.test", "").output, HasSubstr("No events."));
}

TEST(PlatformCommandLine, ServeMakesTheDemoAccountOnceAndPointsTheGameHere) {
    engine::testing::TempDir dir("platform-cli");
    const std::filesystem::path gameSettings = dir / "game/settings.json";
    std::filesystem::create_directories(gameSettings.parent_path());
    std::ofstream(gameSettings) << R"({"location": "40.7,-74.0"})";

    // The shell prints its own process id, then exec replaces it with the program under that same
    // id. The first output line is therefore the id to signal later. The log goes to a file, away
    // from the lines parsed here.
    const std::string command = "echo $$; exec " + std::string(TESSVALE_PLATFORM_BIN) + " --data-dir '" +
                                (dir / "data").string() + "' serve --port 0 --write-game-settings --game-settings '" +
                                gameSettings.string() + "' 2>'" + (dir / "log.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output, line;
    char buffer[1024];
    int pid = 0;
    // Reading must end at the ready line, since another fgets would block while the program
    // serves. If the program ends early, the loop ends too and the checks below fail.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line = buffer;
        if (!pid) pid = std::atoi(buffer);
        output += line;
        if (line.find("Stop with Ctrl+C") != std::string::npos) break;
    }
    // This guards the kill below: signalling id 0 would reach the test's whole process group.
    ASSERT_GT(pid, 0);
    const auto passwordAt = output.find("password: ");
    ASSERT_NE(passwordAt, std::string::npos) << output;
    // The label "password: " is 10 characters long, so the password starts 10 past its position;
    // 19 characters are taken.
    const std::string password = output.substr(passwordAt + 10, 19);

    const json game = json::parse(Read(gameSettings));
    const json own = json::parse(Read(dir / "data/settings.json"));
    EXPECT_EQ(game["location"], "40.7,-74.0") << "other settings are kept";
    EXPECT_EQ(game["apiKey"], own["apiKey"]);
    const std::string url = game["rootUrl"];
    EXPECT_THAT(output, HasSubstr("Tessvale platform on " + url));
    EXPECT_EQ(game["profileUrl"], url + "/profile/");

    // The last colon is the one before the port, as the scheme has a colon as well.
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    httplib::Client client("127.0.0.1", port);
    const auto login =
        client.Post("/trellans/login", httplib::Headers{{"x-api-key", own["apiKey"].get<std::string>()}},
                    json{{"email", "demo@tessvale.test"}, {"password", password}}.dump(), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(json::parse(login->body)["code"], 10500);
    // The picture addresses in answers name the port actually bound.
    const auto ad =
        client.Post("/trellans/getad", httplib::Headers{{"x-api-key", own["apiKey"].get<std::string>()}},
                    R"({"game":"orvanegames.tessvale","adid":"MenuAd_A","zip":"10001"})", "application/json");
    ASSERT_TRUE(ad);
    EXPECT_EQ(json::parse(ad->body)["data"]["URL"], url + "/pictures/ads/harbor-1.png");
    client.stop();

    ::kill(pid, SIGTERM);
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The pipe has been read to its end, so the program cannot be stuck writing. Status 0 shows
    // that SIGTERM led to an orderly exit; death by the signal would make WIFEXITED false.
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string log = Read(dir / "log.txt");
    EXPECT_THAT(log, HasSubstr("POST /trellans/login 200 code=10500"));
    EXPECT_THAT(log, Not(HasSubstr(password)));

    SqliteStore store(dir / "data/platform.db");
    EXPECT_EQ(store.CountAccounts(), 1);
    EXPECT_TRUE(store.FindAccountByEmail("demo@tessvale.test"));
}

}  // namespace
}  // namespace devplatform
