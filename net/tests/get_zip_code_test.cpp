/*
 * Checks the lookup that turns coordinates into a postal code through the fixture's geocoding
 * server. GetAddress starts a request that finishes over later frames, so each lookup is followed
 * by StepUntilIdle before zipCodeFromLocationServices is read. That field starts as "-1" and
 * changes only when an answer contains a result.
 */
#include "net/GetZipCode.h"

#include "net/tests/GeocodeFixture.h"

namespace Orvane::Net {
namespace {

class GetZipCodeTest : public testing::GeocodeFixture {};

TEST_F(GetZipCodeTest, LookupKeepsThePostalCodeAndSendsEachFixsCoordinates) {
    GetZipCode* lookup = MakeLookup();
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "-1");
    // The URL is kept as a template with its placeholders, so every lookup can fill in its own
    // coordinates.
    EXPECT_EQ(lookup->url, server.Url("/geocode") + "?latlng={lat},{long}&key=test-geocode-key");

    lookup->GetAddress(40.712776f, -74.005974f);
    // Coordinates are written with seven significant digits, about what a float holds: 40.712776
    // becomes 40.71278 and -74.005974 becomes -74.00597.
    EXPECT_EQ(lookup->lat, "40.71278");
    EXPECT_EQ(lookup->longi, "-74.00597");
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "94103");
    // The answer is an address: logged at debug only, its names masked.
    int dataLines = 0;
    // Searching backwards from position 0 matches only at the start of the text, so just the lines
    // that begin with the logged answer are counted.
    for (const auto& entry : log.Entries())
        if (entry.text.rfind(R"(GetZipCode() data: {"status":"OK")", 0) == 0) {
            EXPECT_EQ(entry.level, engine::LogLevel::Debug);
            ++dataLines;
        }
    EXPECT_EQ(dataLines, 1);
    EXPECT_TRUE(log.Contains(R"("long_name":"***")"));
    // Neither the answer line nor another log line may reveal where the player is.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("94103"), std::string::npos) << line;

    Answer(200, testing::GeocodeAnswer("10001"));
    lookup->GetAddress(51.5f, -0.125f);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "10001");

    const auto queries = Queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].latlng, "40.71278,-74.00597");
    // Trailing zeros are not written, and the second query shows nothing left over from the first
    // pair of coordinates.
    EXPECT_EQ(queries[1].latlng, "51.5,-0.125");
    EXPECT_EQ(queries[1].key, "test-geocode-key");
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("test-geocode-key"), std::string::npos) << line;
}

TEST_F(GetZipCodeTest, AddressWithoutPostalCodeGivesEmptyAndNoResultsKeepTheOldValue) {
    GetZipCode* lookup = MakeLookup();
    Answer(200, R"({"status":"ZERO_RESULTS","results":[]})");
    lookup->GetAddress(1.0f, 2.0f);
    ASSERT_TRUE(StepUntilIdle());
    // No results means nothing was learned, so the initial mark stays.
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "-1");

    Answer(
        200,
        R"({"status":"OK","results":[{"address_components":[{"long_name":"Atlantic","types":["natural_feature"]}]}]})");
    lookup->GetAddress(0.0f, -30.0f);
    ASSERT_TRUE(StepUntilIdle());
    // Here an address was found but has no postal code, as at sea, so the empty value replaces the
    // old one.
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "");
}

TEST_F(GetZipCodeTest, FailedOrUnreadableAnswersLeaveThePostalCodeUnchanged) {
    GetZipCode* lookup = MakeLookup();
    // Starts from a known code so that an unwanted overwrite, with an empty value or with "-1",
    // would show.
    lookup->zipCodeFromLocationServices = "94103";
    struct Case {
        int status;
        std::string body;
    };
    // The body of the 500 answer is a valid one with 99999, so the status has to be checked before
    // the body is used.
    const Case cases[] = {{200, "<html>not json</html>"},
                          {500, testing::GeocodeAnswer("99999")},
                          {403, "{\"error\":\"denied\"}"},
                          {200, ""}};
    for (const Case& c : cases) {
        Answer(c.status, c.body);
        lookup->GetAddress(1.0f, 1.0f);
        ASSERT_TRUE(StepUntilIdle());
        EXPECT_EQ(lookup->zipCodeFromLocationServices, "94103") << c.status << " " << c.body;
    }
    EXPECT_EQ(Queries().size(), 4u);
    EXPECT_GE(log.Count("GetZipCode() failed"), 2u);

    // No service at all: a refused connection is a failed lookup too.
    server.Stop();
    // Earlier failures logged the same message; clearing the log makes the check below speak for
    // the refused connection alone.
    log.Clear();
    lookup->GetAddress(1.0f, 1.0f);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "94103");
    EXPECT_TRUE(log.Contains("GetZipCode() failed"));
}

TEST_F(GetZipCodeTest, NoConfiguredServiceSendsNothing) {
    // Has to happen before MakeLookup, because the component builds its URL from the settings when
    // it is set up.
    engine::PlatformServices::Get().settings().geocodeUrl.clear();
    GetZipCode* lookup = MakeLookup();
    EXPECT_EQ(lookup->url, "");
    lookup->GetAddress(1.0f, 1.0f);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(Queries().empty());
    EXPECT_EQ(lookup->zipCodeFromLocationServices, "-1");
    EXPECT_TRUE(log.Contains("no geocoding service configured"));
}

TEST_F(GetZipCodeTest, SecondCopyDestroysItself) {
    GetZipCode* first = MakeLookup();
    engine::GameObject* second = engine::GameObject::Create("Copy");
    second->AddComponent<GetZipCode>();
    // The reference turns empty when the object is destroyed, whereas the raw pointer would dangle
    // and must not be used after the step.
    engine::Ref<engine::GameObject> secondRef(second);
    Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(GetZipCode::instance.Get(), first);
}

}  // namespace
}  // namespace Orvane::Net
