/*
 * Checks the format of generated identifiers and that an installation makes its identifier only
 * once. Init makes and stores one on the first start, marks the preferences with firstInstall, and
 * leaves everything alone on later starts.
 */
#include "net/GenerateUUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/EngineFixture.h"

namespace Orvane::Net {
namespace {

using engine::PlayerPrefs;

// Besides the lengths of the groups, the pattern fixes the version digit 4 and limits the first
// digit of the fourth group to 8, 9, a or b.
const std::regex kVersion4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST(GenerateUUIDFormat, RandomVersion4InLowerCaseText) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = GenerateUUID::MakeRandomUUID();
        EXPECT_EQ(id.size(), 36u);
        EXPECT_TRUE(std::regex_match(id, kVersion4)) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so 64 entries mean that all 64 identifiers differ.
    EXPECT_EQ(seen.size(), 64u);
}

class GenerateUUIDTest : public engine::testing::EngineTest {
public:
    // The uuid field is static and would otherwise carry an identifier from one test into the
    // next.
    GenerateUUIDTest() { GenerateUUID::uuid.clear(); }
    ~GenerateUUIDTest() override { GenerateUUID::uuid.clear(); }
};

TEST_F(GenerateUUIDTest, FirstStartStoresTheIdentifierAndLaterStartsKeepIt) {
    EXPECT_EQ(GenerateUUID::GetUUID(), "");
    GenerateUUID::Init();
    const std::string made = GenerateUUID::uuid;
    EXPECT_TRUE(std::regex_match(made, kVersion4)) << made;
    EXPECT_EQ(GenerateUUID::GetUUID(), made);
    EXPECT_EQ(PlayerPrefs::GetInt("firstInstall"), 1);
    EXPECT_TRUE(log.Contains(made));

    // The preference store writes at the end of the frame: the file holds both keys.
    Step();
    // A second store object reads the file itself, so the check does not depend on values held in
    // memory.
    engine::PreferenceStore onDisk(engine::PlatformServices::Get().prefs().FilePath());
    EXPECT_EQ(onDisk.GetInt("firstInstall"), 1);
    EXPECT_EQ(onDisk.GetString("uuid"), made);

    // A later start (a fresh run: nothing made yet in memory) changes nothing.
    GenerateUUID::uuid.clear();
    log.Clear();
    GenerateUUID::Init();
    EXPECT_TRUE(log.Contains("No UUID generated as not firstInstall"));
    // The field stays empty on a later start while GetUUID still returns the identifier, so code
    // that needs it must call GetUUID rather than read the field.
    EXPECT_EQ(GenerateUUID::uuid, "");
    EXPECT_EQ(GenerateUUID::GetUUID(), made);
}

}  // namespace
}  // namespace Orvane::Net
