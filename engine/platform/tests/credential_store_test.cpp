/*
 * Exercises the credential stores against real files in a TempDir. The file store is written
 * through one instance and read back through another, so that the values must have come from disk,
 * and the file's permission bits are checked along the way. Further tests cover a file with loose
 * permissions, one that doesn't parse, and the desktop store falling back to a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/platform/CredentialStore.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ScopedEnv.h"
#include "engine/testing/TempDir.h"

namespace engine {
namespace {

using engine::testing::LogCapture;
using engine::testing::TempDir;

// Gives 0 when stat fails, so a missing file can't pass a comparison with 0600. The mask drops the
// file type bits.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileCredentialStore, KeepsValuesAcrossInstancesInAFileOnlyTheUserCanRead) {
    TempDir dir("credentials");
    const auto file = dir / "sub" / "credentials.json";
    {
        // This store is destroyed at the end of the block, before the second instance opens the
        // same file.
        auto store = CreateFileCredentialStore(file);
        EXPECT_EQ(store->Get("accessToken"), std::nullopt);
        EXPECT_TRUE(store->Set("accessToken", "at-Foxglove-1"));
        EXPECT_TRUE(store->Set("refreshToken", "rt-Foxglove-2"));
        EXPECT_TRUE(store->Erase("refreshToken"));
        // Erasing a key that was never stored still reports success.
        EXPECT_TRUE(store->Erase("never-set"));
    }
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u) << "a folder it made is private too";
    auto again = CreateFileCredentialStore(file);
    EXPECT_EQ(again->Get("accessToken"), "at-Foxglove-1");
    EXPECT_EQ(again->Get("refreshToken"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(FileCredentialStore, AFileOthersCanReadIsTightenedAndABrokenOneIsSetAside) {
    TempDir dir("credentials");
    const auto file = dir / "credentials.json";
    // The temporary stream closes at the end of the statement, so the contents are on file before
    // the mode changes and the store reads them.
    std::ofstream(file) << R"({"accessToken":"at-Thistle-3"})";
    ::chmod(file.c_str(), 0644);
    LogCapture log;
    EXPECT_EQ(CreateFileCredentialStore(file)->Get("accessToken"), "at-Thistle-3");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_TRUE(log.Contains("readable by others"));

    std::ofstream(file) << "{ not json";
    auto store = CreateFileCredentialStore(file);
    EXPECT_EQ(store->Get("accessToken"), std::nullopt);
    // The unreadable contents must survive under the ".corrupt" name, while the store starts empty
    // and can be written again.
    EXPECT_EQ(ReadAll(file.string() + ".corrupt"), "{ not json");
    EXPECT_TRUE(store->Set("accessToken", "at-Thistle-4"));
    EXPECT_EQ(CreateFileCredentialStore(file)->Get("accessToken"), "at-Thistle-4");
    // The shared prefix covers both tokens, -3 and -4: neither may show up in a log line.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("at-Thistle"), std::string::npos) << line;
    }
}

TEST(DesktopCredentialStore, WithoutASessionBusTheFileIsUsedWithOneWarning) {
    engine::testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    TempDir dir("credentials");
    LogCapture log;
    auto store = CreateDesktopCredentialStore(dir.Path());
    EXPECT_EQ(store->Describe(), "the file " + (dir / "credentials.json").string());
    EXPECT_EQ(log.Count("No desktop keyring answered"), 1u);
}

}  // namespace
}  // namespace engine
