// The built tessvale-terrain: help for every command, usage for a wrong command line, and one
// command run end to end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "engine/testing/TempDir.h"
#include "tools/terrain/tests/ToolTestSupport.h"

namespace {

using namespace tool_test;

// Runs the tool with `arguments` (already quoted for the shell).
Result RunTool(const std::string& arguments) {
    // A directory per run keeps the captures of different runs apart. It has to live until both
    // files have been read back.
    engine::testing::TempDir dir("terrain-tool-cli");
    const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
    // The single quotes let the tool's path and the capture paths contain spaces, but not a single
    // quote. `arguments` goes in as it is, so the shell splits it into words.
    const std::string command = "'" + std::string(TESSVALE_TERRAIN_TOOL_PATH) + "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Result r;
    // std::system returns a wait status, not the exit code, and WEXITSTATUS is meaningful only
    // after a normal exit. A tool killed by a signal may show up as -1 or as a shell code above
    // 128, neither of which matches an expected 0, 1 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = engine::ReadTextFile(out).value_or("");
    r.err = engine::ReadTextFile(err).value_or("");
    return r;
}

TEST(TerrainToolCommandLine, HelpForEveryCommand) {
    Result r = RunTool("--help");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* command : {"info", "check", "resave", "render", "Exit status"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command << "\n" << r.out;

    // Each phrase comes from that command's own options or notes, which shows that the right help
    // text is attached.
    const struct {
        const char* command;
        const char* says;
    } commands[] = {{"info", "FILE"}, {"check", "--strict"}, {"resave", "byte for byte"}, {"render", "world +x"}};
    for (const auto& c : commands) {
        r = RunTool(std::string(c.command) + " --help");
        EXPECT_EQ(r.code, 0) << c.command << ": " << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.command << "\n" << r.out;
    }
    r = RunTool("check --help");
    EXPECT_NE(r.out.find("missing entries are built present"), std::string::npos) << "the warning policy\n" << r.out;
}

TEST(TerrainToolCommandLine, WrongCommandLinesShowUsage) {
    // In order: no command, an unknown one, a missing FILE, a missing OUT, an unknown option. The
    // files need not exist, because parsing fails before a command could open them.
    for (const char* arguments : {"", "frobnicate x.xml", "info", "resave only-one.xml", "check --bogus x.xml"}) {
        SCOPED_TRACE(arguments);
        const Result r = RunTool(arguments);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("Usage: tessvale-terrain"), std::string::npos) << r.err;
    }
    // Without a known command, the usage lists the commands.
    for (const char* arguments : {"", "frobnicate x.xml"}) {
        const Result r = RunTool(arguments);
        for (const char* command : {"info", "check", "resave", "render"})
            EXPECT_NE(r.err.find(command), std::string::npos) << command << "\n" << r.err;
    }
    // Checks the message main writes itself, which repeats the unknown word.
    EXPECT_NE(RunTool("frobnicate x.xml").err.find("frobnicate"), std::string::npos);
}

TEST(TerrainToolCommandLine, CommandsRunEndToEnd) {
    Result r = RunTool("info '" + Sample("Sample_3x2x2.xml").string() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 x 2 x 2 = 12"), std::string::npos) << r.out;

    r = RunTool("check '" + Sample("Sample_empty_save.xml").string() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: " + Sample("Sample_empty_save.xml").string() + ": mapWidth is 0"), std::string::npos)
        << r.err;
    // An unusable file leaves stdout empty: no "OK" line, and no warnings for this sample.
    EXPECT_EQ(r.out, "");
}

}  // namespace
