// The level terrain file: samples written by the standard serialiser read and save back byte
// for byte, other line ends and a missing byte-order mark read, bad files give errors that name
// the problem, and floats come out in their shortest round-trip form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/testing/EngineFixture.h"
#include "engine/testing/TempDir.h"
#include "terrain/TerrainFile.h"

namespace {

// Checks the reading and writing of terrain files against samples kept on disk and texts altered
// from them. Parse tries the quick ScanWriterLayout first and falls back to ParseDocument, so the
// two must agree on the record or on the error. Read wraps Parse with a size limit and the file's
// name, and Write refuses text that XML cannot hold before it touches the target. Most tests take
// a sample, change one spot and look at the record, the error text or the bytes that Serialize
// gives back.
std::filesystem::path DataFile(const std::string& name) {
    return engine::testing::ProjectAssetsPath().parent_path() / "terrain/tests/data" / name;
}

// Uses EXPECT because googletest's ASSERT macros need a function returning void. A sample that
// cannot be read is reported here and comes back as an empty string.
std::string Sample(const std::string& name) {
    auto bytes = engine::ReadTextFile(DataFile(name));
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or("");
}

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // If `from` is not in the text, find gives npos and replace throws std::out_of_range. A sample
    // that has changed thus stops the test instead of letting it run on unaltered text.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Expects lone line feeds; text that already has CRLF would come out with two carriage returns per
// line.
std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(TerrainFileTest, SamplesReadAndSaveBackByteForByte) {
    for (const char* name : {"Sample_3x2x2.xml", "Sample_empty_save.xml"}) {
        SCOPED_TRACE(name);
        const std::string original = Sample(name);
        std::string error;
        auto data = TerrainFile::Read(DataFile(name), error);
        ASSERT_TRUE(data) << error;
        // Compared in memory first and then through Write, so a failure shows whether the
        // formatting or the file writing changed the bytes.
        EXPECT_EQ(TerrainFile::Serialize(*data), original);

        engine::testing::TempDir dir("terrain-file");
        ASSERT_TRUE(TerrainFile::Write(dir / "out.xml", *data, error)) << error;
        EXPECT_EQ(engine::ReadTextFile(dir / "out.xml").value_or(""), original);
    }
}

TEST(TerrainFileTest, SampleFieldsAreRead) {
    std::string error;
    auto data = TerrainFile::Parse(Sample("Sample_3x2x2.xml"), error);
    ASSERT_TRUE(data) << error;
    ASSERT_TRUE(data->cubes && data->targetState && data->looseDirtObjectPositions);
    // There are 13 entries although 3 x 2 x 2 is 12: Parse takes the array as it stands and does
    // not hold its length to the map's dimensions.
    EXPECT_EQ(data->cubes->size(), 13u);
    EXPECT_FALSE((*data->cubes)[6]);
    EXPECT_EQ(std::count(data->targetState->begin(), data->targetState->end(), false), 2);
    EXPECT_EQ(data->mapWidth, 3);
    EXPECT_EQ(data->mapLength, 2);
    EXPECT_EQ(data->mapDepth, 2);
    // Floats are compared exactly, here and below, because reading must give the same nearest
    // float as the literal.
    EXPECT_EQ(data->widthScale, 1.5f);
    EXPECT_EQ(data->depthScale, 0.25f);
    ASSERT_EQ(data->looseDirtObjectPositions->size(), 1u);
    EXPECT_EQ((*data->looseDirtObjectPositions)[0].x, 2.2f);
    EXPECT_EQ((*data->looseDirtObjectPositions)[0].z, -1.0f);
    EXPECT_EQ(data->originPoint.z, 0.1f);
    EXPECT_EQ(data->levelEnvironmentPrefab, "Level_Park_Prototype");

    auto empty = TerrainFile::Parse(Sample("Sample_empty_save.xml"), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->cubes && empty->cubes->empty()) << "an empty element is an empty array, not an absent one";
}

TEST(TerrainFileTest, OtherWritersLayoutsRead) {
    const std::string original = Sample("Sample_3x2x2.xml");
    // The UTF-8 byte-order mark is the three bytes EF BB BF.
    std::string noBom = original.substr(3);
    // Another tool: CRLF, no mark, extra whitespace, an unknown element, fields absent.
    const std::string other =
        "<?xml version=\"1.0\"?>\r\n<TerrainData>\r\n  <note>made elsewhere</note>\r\n"
        "  <mapWidth> 4 </mapWidth>\r\n  <widthResolution>1E-05</widthResolution>\r\n</TerrainData>\r\n";
    for (const std::string& text : {WithCrlf(original), noBom, WithCrlf(noBom)}) {
        std::string error;
        auto data = TerrainFile::Parse(text, error);
        ASSERT_TRUE(data) << error;
        // Whatever the input's line ends or mark, saving returns to the writer's own form, with
        // the mark and the sample's line ends.
        EXPECT_EQ(TerrainFile::Serialize(*data), original);
    }
    std::string error;
    auto data = TerrainFile::Parse(other, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->mapWidth, 4);
    // The exponent form is accepted on reading, and the spaces around the 4 in mapWidth are
    // ignored.
    EXPECT_EQ(data->widthResolution, 1e-5f);
    EXPECT_FALSE(data->cubes || data->targetState || data->looseDirtObjectPositions || data->levelEnvironmentPrefab)
        << "absent elements stay absent";
    // A missing number reads as 0, so unlike a missing array it cannot be told from one written as
    // 0.
    EXPECT_EQ(data->mapDepth, 0);
    const std::string saved = TerrainFile::Serialize(*data);
    EXPECT_EQ(saved.find("<cubes"), std::string::npos) << "absent arrays are not written";
    EXPECT_EQ(saved.find("levelEnvironmentPrefab"), std::string::npos);
}

TEST(TerrainFileTest, BadFilesNameTheProblem) {
    const std::string sample = Sample("Sample_3x2x2.xml");
    auto replaced = [&](const std::string& from, const std::string& to) { return Replaced(sample, from, to); };
    // `expected` is only a part of the message: enough to name the element, and often the
    // offending text, while leaving the wording around it free.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"not XML", "this is not a terrain", "not a valid XML document"},
        {"cut short", sample.substr(0, sample.size() / 2), "not a valid XML document"},
        {"wrong root", "<LevelData><mapWidth>3</mapWidth></LevelData>", "root element is <LevelData>"},
        {"word for an integer", replaced("<mapWidth>3<", "<mapWidth>three<"), "<mapWidth>: 'three'"},
        {"fraction for an integer", replaced("<mapDepth>2<", "<mapDepth>2.5<"), "<mapDepth>: '2.5'"},
        {"empty integer", replaced("<mapLength>2</mapLength>", "<mapLength />"), "<mapLength>"},
        {"word for a float", replaced("<depthScale>0.25<", "<depthScale>quarter<"), "<depthScale>: 'quarter'"},
        {"comma decimal", replaced("<widthScale>1.5<", "<widthScale>1,5<"), "<widthScale>: '1,5'"},
        {"bad vector part", replaced("<z>0.1<", "<z>x<"), "<originPoint/z>"},
        {"bad pile part", replaced("<x>2.2<", "<x>2.2.2<"), "<looseDirtObjectPositions/Vector3/x>"},
        {"bad boolean", replaced("<boolean>false<", "<boolean>yes<"), "<cubes/boolean>: 'yes'"},
        // What XML 1.0 itself refuses, as the standard serialiser's reader does.
        {"an empty first root", "<TerrainData />" + sample, "2 root elements; XML allows one"},
        {"two roots", sample + "<TerrainData />", "2 root elements"},
        {"control reference", replaced(">Level_Park_Prototype<", ">E&#1;nv<"), "U+0001, which XML 1.0 does not allow"},
        {"non-character reference", replaced(">Level_Park_Prototype<", ">&#xFFFE;<"), "U+FFFE"},
        {"lone surrogate reference", replaced(">Level_Park_Prototype<", ">&#xD800;<"),
         "not UTF-8 (or a lone surrogate)"},
        {"raw control character", replaced(">Level_Park_Prototype<", ">E\x02nv<"), "U+0002"},
        {"raw bytes that are not UTF-8", replaced(">Level_Park_Prototype<", ">E\xFFnv<"), "not UTF-8"},
        {"raw encoded surrogate", replaced(">Level_Park_Prototype<", ">\xED\xA0\x80<"), "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(TerrainFile::Parse(c.text, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }

    engine::testing::TempDir dir("terrain-bad");
    std::string error;
    // The error must name the file, since no content exists to point at.
    EXPECT_FALSE(TerrainFile::Read(dir / "Missing.xml", error));
    EXPECT_NE(error.find("Missing.xml"), std::string::npos) << error;
    { std::ofstream(dir / "Huge.xml") << "<TerrainData>"; }
    // One byte over the limit of 67108864, which is 64 * 1024 * 1024. The error must speak of the
    // size, not of the unclosed root element the file holds.
    std::filesystem::resize_file(dir / "Huge.xml", TerrainFile::kMaxFileBytes + 1);  // sparse: no disk used
    EXPECT_FALSE(TerrainFile::Read(dir / "Huge.xml", error));
    EXPECT_NE(error.find("more than the 67108864 a level file may be"), std::string::npos) << error;
    // Reuses the row "word for an integer" by its index, so a row added above it would change what
    // is written here. Read must report both the file's name and the element that Parse complained
    // about.
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "Broken.xml", cases[3].text));
    EXPECT_FALSE(TerrainFile::Read(dir / "Broken.xml", error));
    EXPECT_NE(error.find("Broken.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("<mapWidth>"), std::string::npos) << error;
}

// Parse reads the writer's layout by a direct scan and anything else as an XML document;
// whichever reads a text, the record or the error is the document reader's.
TEST(TerrainFileTest, DirectScanReadsAsTheDocumentReader) {
    const std::string sample = Sample("Sample_3x2x2.xml");
    auto replaced = [&](const std::string& from, const std::string& to) { return Replaced(sample, from, to); };
    // `scanned` says whether the direct scan takes the text. Declining is not an error by itself:
    // a comment or an entity is valid XML that the document reader handles, while a bad boolean is
    // declined so that the document reader can word the error.
    const struct {
        const char* name;
        std::string text;
        bool scanned;
    } cases[] = {
        {"sample", sample, true},
        {"empty save", Sample("Sample_empty_save.xml"), true},
        {"CRLF", WithCrlf(sample), true},
        {"no mark", sample.substr(3), true},
        {"bare root", "<TerrainData><mapWidth>4</mapWidth><cubes/></TerrainData>\n", true},
        {"spaces and sign around a value", replaced("<mapWidth>3<", "<mapWidth>\n +3 <"), true},
        {"a repeated field: the last counts", replaced("<mapDepth>", "<mapDepth>9</mapDepth><mapDepth>"), true},
        {"a repeated array",
         replaced("<targetState>",
                  "<targetState><boolean>true</boolean></targetState>"
                  "<targetState>"),
         true},
        {"vector parts in another order", replaced("<x>2.2</x>", "<z>7</z><x>2.2</x>"), true},
        {"empty vector",
         replaced("<originPoint>",
                  "<looseDirtObjectPositions><Vector3 /></looseDirtObjectPositions>"
                  "<originPoint>"),
         true},
        // Declined: read as a document.
        {"boolean as a digit", replaced("<boolean>false<", "<boolean>0<"), false},
        {"boolean with spaces", replaced("<boolean>false<", "<boolean> false <"), false},
        {"entity in the prefab", replaced(">Level_Park_Prototype<", ">Park &amp; Ride<"), false},
        {"CDATA", replaced(">Level_Park_Prototype<", "><![CDATA[Park]]><"), false},
        {"line end in the prefab", replaced(">Level_Park_Prototype<", ">Park\r\nRide<"), false},
        {"spaces alone in the prefab", replaced(">Level_Park_Prototype<", ">  <"), false},
        {"another encoding",
         replaced(">Level_Park_Prototype<", ">caf\xC3\xA9<").replace(sample.find("utf-8"), 5, "ISO-8859-1"), false},
        {"comment", replaced("<mapWidth>", "<!-- w --><mapWidth>"), false},
        {"unknown element", replaced("<mapWidth>", "<note><mapWidth>1</mapWidth></note><mapWidth>"), false},
        {"attribute", replaced("<mapWidth>", "<mapWidth unit=\"m\">"), false},
        {"space in a tag", replaced("<mapWidth>", "<mapWidth >"), false},
        {"bad boolean", replaced("<boolean>false<", "<boolean>yes<"), false},
        {"two roots", sample + "<TerrainData />", false},
        {"unclosed", sample.substr(0, sample.size() - 1), false},
        {"mismatched end", replaced("</mapWidth>", "</mapLength>"), false},
        {"control character", replaced(">Level_Park_Prototype<", ">E\x02nv<"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fixes which reader is used, since a scan that declined everything would still pass the
        // comparisons below, only slower.
        EXPECT_EQ(TerrainFile::ScanWriterLayout(c.text).has_value(), c.scanned);
        std::string parseError, documentError;
        const auto parsed = TerrainFile::Parse(c.text, parseError);
        const auto document = TerrainFile::ParseDocument(c.text, documentError);
        // Has to stop the case on a mismatch, because the lines below dereference both results or
        // compare both errors.
        ASSERT_EQ(parsed.has_value(), document.has_value()) << parseError << documentError;
        if (document) {
            // Records are compared through their saved text, which covers every field the writer
            // puts out.
            EXPECT_EQ(TerrainFile::Serialize(*parsed), TerrainFile::Serialize(*document));
        } else {
            EXPECT_EQ(parseError, documentError);
        }
    }

    // A large grid of mixed values comes back in order.
    TerrainData data;
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(3);
    // Both arrays are optional and absent by default, so they must be created before the loop
    // appends to them.
    data.cubes.emplace();
    data.targetState.emplace();
    // The two arrays follow different patterns, so swapping them or losing an entry would show in
    // the comparison.
    for (int n = 0; n < 5000; ++n) data.cubes->push_back(random() % 3 == 0), data.targetState->push_back(n % 7 == 0);
    const auto back = TerrainFile::ScanWriterLayout(TerrainFile::Serialize(data));
    // The writer's own output has to be taken by the direct scan, not declined.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cubes, data.cubes);
    EXPECT_EQ(back->targetState, data.targetState);
}

TEST(TerrainFileTest, ForbiddenCharacterIsFoundAtAnyPlaceInALongText) {
    // Long runs of plain text are checked several bytes at a time; a bad byte anywhere in
    // or after such a run is still found, and what XML allows is not taken for one.
    for (const char* bad : {"\x01", "\x1f", "\xff", "\xc0\xaf", "\xef\xbf\xbe"}) {
        // Moving the bad bytes through places 0 to 19 of a 24-letter text puts them at the start,
        // inside and across the edges of the multi-byte chunks, and near the tail that is left
        // over.
        for (size_t at = 0; at < 20; ++at) {
            std::string text(24, 'a');
            // The forms tried are two control characters, a byte that UTF-8 never uses, an
            // overlong encoding of a slash and the non-character U+FFFE.
            text.insert(at, bad);
            EXPECT_TRUE(TerrainFile::ForbiddenCharacter(text)) << "byte " << int(uint8_t(bad[0])) << " at " << at;
        }
    }
    // Tab, carriage return and line feed are the control characters below U+0020 that XML 1.0
    // allows. The rest are the byte 7F and well-formed sequences of two, three and four bytes.
    EXPECT_FALSE(
        TerrainFile::ForbiddenCharacter("<a>\t\r\n ~\x7f</a> caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 and more text"));
}

TEST(TerrainFileTest, TextXmlCannotHoldIsNotWritten) {
    engine::testing::TempDir dir("terrain-forbidden");
    std::string error;
    auto data = TerrainFile::Parse(Sample("Sample_3x2x2.xml"), error);
    ASSERT_TRUE(data) << error;
    // Puts known content in place, so the check below can tell that a refused Write left the
    // existing file as it was.
    ASSERT_TRUE(engine::WriteFileAtomically(dir / "Level.xml", "old"));
    data->levelEnvironmentPrefab = std::string("Env\x01");
    EXPECT_FALSE(TerrainFile::Write(dir / "Level.xml", *data, error));
    EXPECT_NE(error.find("levelEnvironmentPrefab holds the character U+0001"), std::string::npos) << error;
    EXPECT_EQ(engine::ReadTextFile(dir / "Level.xml"), "old");
    // Ends in a space and a tab, which must also survive the trip and not be trimmed.
    data->levelEnvironmentPrefab = "Umgebung \xC3\xBC \xF0\x9F\x9A\x9C \t";  // any character XML allows
    EXPECT_TRUE(TerrainFile::Write(dir / "Level.xml", *data, error)) << error;
    const auto back = TerrainFile::Read(dir / "Level.xml", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->levelEnvironmentPrefab, data->levelEnvironmentPrefab);
}

TEST(TerrainFileTest, FloatsAreShortestThatReadBack) {
    // Shortest means the fewest digits that still read back as the same float. Floats near
    // 123456792 lie 8 apart, so the eight digits 12345679 are enough and a 0 fills the last place.
    // The rows also show where the exponent form begins: 0.0001 is written plainly but 0.00001 is
    // not, and 1e9 already has an exponent.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {-1.0f, "-1"},
        {0.1f, "0.1"},
        {2.2f, "2.2"},
        {1.5f, "1.5"},
        {0.25f, "0.25"},
        {1.0f / 3.0f, "0.33333334"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {1.25e-7f, "1.25E-07"},
        {123456792.0f, "123456790"},
        {1e9f, "1E+09"},
        {16777216.0f, "16777216"},
        {3.4028235e38f, "3.4028235E+38"},
        {NAN, "NaN"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
    };
    // Compared as text, so the sign of -0 counts here although -0.0f == 0.0f.
    for (const auto& c : cases) EXPECT_EQ(TerrainFile::FormatFloat(c.value), c.text) << c.text;

    // Any float written and read back through a file is the same float.
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        // Random bit patterns reach tiny, huge and subnormal values alike, which drawing numbers
        // evenly from a range would hardly do.
        const auto bits = uint32_t(random());
        const auto value = std::bit_cast<float>(bits);
        // Infinities and NaN are left to the table above; the text "NaN" could not carry a NaN's
        // particular bits anyway.
        if (!std::isfinite(value)) continue;
        TerrainData data;
        data.originPoint.x = value;
        std::string error;
        auto back = TerrainFile::Parse(TerrainFile::Serialize(data), error);
        ASSERT_TRUE(back) << error;
        // Compares bits and not values, so a lost minus sign on zero would also fail. The message
        // prints the text form of the float that broke.
        ASSERT_EQ(std::bit_cast<uint32_t>(back->originPoint.x), bits) << TerrainFile::FormatFloat(value);
    }
}

}  // namespace
