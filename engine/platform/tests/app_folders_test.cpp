/*
 * Checks which folders AppFolders picks for saved data and configuration, and when it creates
 * them. A parameterised test sets HOME and the XDG variables through ScopedEnv, builds an
 * AppFolders and compares both paths with the expected ones. The plain tests cover the asset paths
 * and the creation of folders inside a TempDir, where LogCapture shows what was logged.
 */
#include "engine/platform/AppFolders.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ScopedEnv.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;
using engine::testing::ScopedEnv;
using engine::testing::TempDir;

struct FolderCase {
    const char* name;
    // An unset optional and an empty string are separate inputs here, though both must lead to the
    // folder under HOME.
    std::optional<std::string> xdgData;
    std::optional<std::string> xdgConfig;
    std::optional<std::string> dataOverride;
    std::optional<std::string> configOverride;
    const char* expectedData;
    const char* expectedConfig;
};

// Keeps test names readable (and free of pointer bytes) in listings.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class AppFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppFoldersTest, PicksOverrideThenXdgThenHome) {
    const FolderCase& c = GetParam();
    // HOME is fixed so that the fallback paths don't depend on the account running the tests.
    ScopedEnv home("HOME", "/srv/tester");
    ScopedEnv xdgData("XDG_DATA_HOME", c.xdgData);
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", c.xdgConfig);

    AppFolderOverrides overrides;
    if (c.dataOverride) overrides.dataDir = *c.dataOverride;
    if (c.configOverride) overrides.configDir = *c.configOverride;
    const AppFolders folders("game/assets", overrides);

    EXPECT_EQ(folders.PersistentDataPath(), fs::path(c.expectedData));
    EXPECT_EQ(folders.ConfigPath(), fs::path(c.expectedConfig));
}

// The XDG and HOME results end in "tessvale", but an override is taken as it stands: "saves" stays
// "saves", still relative. A relative XDG value counts as none, so "relative/config" gives
// /srv/tester/.config/tessvale.
INSTANTIATE_TEST_SUITE_P(
    Sources, AppFoldersTest,
    ::testing::Values(FolderCase{"Home", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 "/srv/tester/.local/share/tessvale", "/srv/tester/.config/tessvale"},
                      FolderCase{"Xdg", "/xdg/data", "/xdg/config", std::nullopt, std::nullopt, "/xdg/data/tessvale",
                                 "/xdg/config/tessvale"},
                      FolderCase{"EmptyOrRelativeXdgIgnored", "", "relative/config", std::nullopt, std::nullopt,
                                 "/srv/tester/.local/share/tessvale", "/srv/tester/.config/tessvale"},
                      FolderCase{"OverridesWin", "/xdg/data", "/xdg/config", "saves", "/etc/tv", "saves", "/etc/tv"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AppFolders, AssetFolders) {
    const AppFolders folders("build/assets");
    EXPECT_EQ(folders.AssetsPath(), fs::path("build/assets"));
    EXPECT_EQ(folders.StreamingAssetsPath(), fs::path("build/assets/StreamingAssets"));
}

TEST(AppFolders, CreatesFoldersOnDemandAndReportsFailure) {
    TempDir dir;
    std::ofstream(dir / "file") << "not a folder";
    // The config folder lies beneath a regular file, so creating it must fail whatever rights the
    // user has.
    const AppFolders folders("assets", {dir / "data" / "nested", dir / "file" / "config"});
    EXPECT_FALSE(fs::exists(folders.PersistentDataPath()));  // nothing is created up front

    LogCapture capture;
    EXPECT_TRUE(folders.EnsurePersistentDataPath());
    EXPECT_TRUE(fs::is_directory(folders.PersistentDataPath()));
    // The second call finds the folder already there, which must count as success too.
    EXPECT_TRUE(folders.EnsurePersistentDataPath());
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_FALSE(folders.EnsureConfigPath());
    ASSERT_EQ(capture.Lines().size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; what follows the
    // colon is left open.
    EXPECT_EQ(capture.Lines()[0].rfind("Cannot create the config folder " + folders.ConfigPath().string() + ": ", 0),
              0u)
        << capture.Lines()[0];
}

}  // namespace
}  // namespace engine
