// tessvale-terrain's info, check and resave: the right counts on the samples, bad files named
// with their problem, and files from other writers coming out in the game's layout.
#include <gtest/gtest.h>

#include "engine/testing/TempDir.h"
#include "terrain/TerrainFile.h"
#include "tools/terrain/TerrainTool.h"
#include "tools/terrain/tests/ToolTestSupport.h"

namespace {

using namespace tool_test;
using engine::testing::TempDir;

// The value printed after `label` on its line of info's output ("" when there is no such line).
std::string ValueOf(const std::string& text, const std::string& label) {
    // Only the first line carrying the label is used. The match is anchored at the start of the
    // line, so a label that is indented in the report must be passed with its indentation, as in "
    // pile 1".
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Two spaces are the least padding the report puts after a label: "loose dirt piles", the
        // longest, has exactly two before its value. Asking for both keeps a label from matching a
        // longer one that merely begins with it.
        if (line.rfind(label + "  ", 0) != 0) continue;
        // Skips the column padding. What is returned runs to the end of the line, including any
        // note in parentheses, which is why many callers test for a prefix or a substring instead
        // of equality.
        const size_t start = line.find_first_not_of(' ', label.size());
        return start == std::string::npos ? "" : line.substr(start);
    }
    return "";
}

// Changes the first occurrence only. When the text to replace is absent, the test is marked failed
// but the text still comes back unchanged, so a sample that no longer contains the expected
// fragment is reported here and not only as a puzzling result later.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Expects text with bare line feeds; input that already had carriage returns would end up with two
// before each line feed.
std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(TerrainToolInfo, SampleCountsAndPlaces) {
    const auto file = Sample("Sample_3x2x2.xml");
    const Result r = Capture([&](auto& out, auto& err) { return TerrainTool::Info(file, out, err); });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ValueOf(r.out, "file"), file.string());
    // rfind with position 0 is a starts-with test. The space that ends the expected prefix
    // matters: without it, "3 x 2 x 2" would also accept a depth of 20.
    EXPECT_EQ(ValueOf(r.out, "map size").rfind("3 x 2 x 2 ", 0), 0u) << r.out;
    EXPECT_EQ(ValueOf(r.out, "scale").rfind("1.5 x 1.5 x 0.25 ", 0), 0u) << r.out;
    EXPECT_EQ(ValueOf(r.out, "voxels").rfind("3 x 2 x 2 = 12 ", 0), 0u) << r.out;
    EXPECT_EQ(ValueOf(r.out, "cell size").rfind("1.5 x 1.5 x 0.25 ", 0), 0u) << r.out;
    // The two counts add up to the 12 voxels, while the array holds 13 entries. The last entry is
    // the bedrock flag, which the report gives on its own line and leaves out of the present and
    // dug counts.
    EXPECT_NE(ValueOf(r.out, "play grid").find("12 voxels: 11 present, 1 dug"), std::string::npos) << r.out;
    EXPECT_NE(ValueOf(r.out, "play grid").find("(<cubes>: 13 entries)"), std::string::npos) << r.out;
    EXPECT_EQ(ValueOf(r.out, "bedrock").rfind("present ", 0), 0u) << r.out;
    EXPECT_NE(ValueOf(r.out, "target grid").find("12 voxels: 10 present, 2 dug"), std::string::npos) << r.out;
    EXPECT_EQ(ValueOf(r.out, "loose dirt piles"), "1");
    EXPECT_NE(ValueOf(r.out, "  pile 1").find("(2.2, 0.5, -1)"), std::string::npos) << r.out;
    // The pile's z of -1 is 1.1 below the origin's 0.1. With cells 1.5 long that is about 0.73 of
    // a cell, more than half a cell before the first row, so no column is nearest to it.
    EXPECT_NE(ValueOf(r.out, "  pile 1").find("outside the grid"), std::string::npos) << r.out;
    EXPECT_EQ(ValueOf(r.out, "origin point").rfind("(0, 0, 0.1) ", 0), 0u) << r.out;
    // This row has no note in parentheses, so the value can be compared whole.
    EXPECT_EQ(ValueOf(r.out, "environment"), "Level_Park_Prototype");

    // The whole report, in aligned columns.
    EXPECT_EQ(r.out, "file              " + file.string() + "\n" +
                         R"(map size          3 x 2 x 2                     (mapWidth x mapLength x mapDepth)
resolution        1 x 1 x 1                     (voxels per unit of map size, width x length x depth)
scale             1.5 x 1.5 x 0.25              (world units per unit of map size)
voxels            3 x 2 x 2 = 12                (W x L x D: wide x long x deep)
cell size         1.5 x 1.5 x 0.25              (world units, width x length x depth)
play grid         12 voxels: 11 present, 1 dug  (<cubes>: 13 entries)
bedrock           present                       (<cubes> entry 13)
target grid       12 voxels: 10 present, 2 dug  (<targetState>: 12 entries)
loose dirt piles  1
  pile 1          (2.2, 0.5, -1)                (outside the grid)
origin point      (0, 0, 0.1)                   (world position of voxel k=0, j=0, i=0)
environment       Level_Park_Prototype
)");
}

// Covers a level with no piles, then a file with its arrays left out, then a path with no file.
// The same result variable is reused, so each group of checks must stay directly after its own
// run.
TEST(TerrainToolInfo, GameLevelAndMissingParts) {
    Result r = Capture([&](auto& out, auto& err) { return TerrainTool::Info(DigCubeBlock(), out, err); });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ValueOf(r.out, "voxels").rfind("10 x 5 x 1 = 50 ", 0), 0u) << r.out;
    EXPECT_EQ(ValueOf(r.out, "cell size").rfind("0.4 x 0.4 x 0.3 ", 0), 0u) << r.out;
    EXPECT_NE(ValueOf(r.out, "play grid").find("50 voxels: 50 present, 0 dug"), std::string::npos) << r.out;
    EXPECT_EQ(ValueOf(r.out, "loose dirt piles"), "0");
    EXPECT_EQ(ValueOf(r.out, "environment"), "Levels/Environments/Orchard");

    TempDir dir("terrain-tool-info");
    // Another writer's file with no arrays and a pile over a column.
    Save(
        dir / "bare.xml",
        "<TerrainData><mapWidth>3</mapWidth><mapLength>2</mapLength><mapDepth>1</mapDepth>"
        "<widthResolution>1</widthResolution><lengthResolution>1</lengthResolution><depthResolution>1</depthResolution>"
        "<widthScale>1</widthScale><lengthScale>2</lengthScale><depthScale>1</depthScale>"
        "<looseDirtObjectPositions><Vector3><x>2.4</x><y>0</y><z>11.8</z></Vector3></looseDirtObjectPositions>"
        "<originPoint><x>0</x><y>0</y><z>10</z></originPoint></TerrainData>");
    // With no arrays to count, the size alone gives the total: 3 x 2 x 1 = 6 voxels, which the
    // report must describe as all present instead of as zero entries.
    r = Capture([&](auto& out, auto& err) { return TerrainTool::Info(dir / "bare.xml", out, err); });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(ValueOf(r.out, "play grid").find("6 voxels, all present when built"), std::string::npos) << r.out;
    EXPECT_NE(ValueOf(r.out, "play grid").find("(no <cubes>)"), std::string::npos) << r.out;
    // The pile goes to the nearest column. Its x of 2.4 with cells 1 wide is nearest to k=2; its z
    // of 11.8 is 1.8 past the origin's 10, or 0.9 of a cell 2 long, which is nearest to i=1.
    // Cutting off the fraction would give i=0, so this pins the rounding, the origin offset and
    // the length scale together.
    EXPECT_NE(ValueOf(r.out, "  pile 1").find("column k=2, i=1"), std::string::npos) << r.out;
    EXPECT_EQ(ValueOf(r.out, "environment"), "(none)");

    r = Capture([&](auto& out, auto& err) { return TerrainTool::Info(dir / "Missing.xml", out, err); });
    EXPECT_EQ(r.code, TerrainTool::kExitProblem);
    // A failed run must leave standard output empty, so no half report is printed before the
    // error.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("error: terrain file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Missing.xml"), std::string::npos) << r.err;
}

// Builds only the Vector3 entries, without the enclosing element, so that the caller can insert
// them before the closing tag of an existing list.
std::string ManyPiles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "    <Vector3>\n      <x>1</x>\n      <y>0</y>\n      <z>1</z>\n    </Vector3>\n";
    return text;
}

TEST(TerrainToolCheck, BadFilesNameTheirProblem) {
    const std::string sample = Bytes(Sample("Sample_3x2x2.xml"));
    // Each call starts from the untouched sample, so edits do not pile up from case to case. A
    // case that needs several edits wraps the result in further calls to Replaced.
    auto with = [&](const std::string& from, const std::string& to) { return Replaced(sample, from, to); };
    // The limits are tested one at a time. 1024 x 1024 x 2 = 2097152 passes the build limit of
    // 1048576, while 128 x 128 x 17 = 278528 stays under it and passes only the play limit of
    // 262144. The pile case adds 1001 entries to the one already in the sample, hence 1002. A
    // depth of 2 at resolution 0.25 gives 0.5, less than one voxel.
    const struct {
        // Serves both as the trace label and as the file name, so it must be unique and valid in a
        // path.
        const char* name;
        std::string text;  // empty: the file is not written
        const char* expected;
    } cases[] = {
        {"Missing", "", "not read"},
        {"NotXml", "this is not a terrain", "not a valid XML document"},
        {"WordForInteger", with("<mapWidth>3<", "<mapWidth>three<"), "<mapWidth>: 'three'"},
        {"EmptySave", Bytes(Sample("Sample_empty_save.xml")), "mapWidth is 0; it must be at least 1"},
        {"NegativeLength", with("<mapLength>2<", "<mapLength>-2<"), "mapLength is -2"},
        {"NegativeResolution", with("<widthResolution>1<", "<widthResolution>-1<"), "widthResolution is -1"},
        {"NanScale", with("<lengthScale>1.5<", "<lengthScale>NaN<"), "lengthScale is NaN"},
        {"InfiniteScale", with("<depthScale>0.25<", "<depthScale>INF<"), "depthScale is INF"},
        {"NoVoxelInDepth", with("<depthResolution>1<", "<depthResolution>0.25<"),
         "mapDepth x depthResolution = 0.5 gives no voxel in depth"},
        {"AbsurdScale", with("<widthScale>1.5<", "<widthScale>1E+06<"), "a voxel would be 1000000 across the width"},
        {"TooManyVoxels", Replaced(with("<mapWidth>3<", "<mapWidth>1024<"), "<mapLength>2<", "<mapLength>1024<"),
         "1024 x 1024 x 2 = 2097152 voxels, more than the 1048576 the game builds"},
        {"TooManyToPlay",
         Replaced(Replaced(with("<mapWidth>3<", "<mapWidth>128<"), "<mapLength>2<", "<mapLength>128<"), "<mapDepth>2<",
                  "<mapDepth>17<"),
         "128 x 128 x 17 = 278528 voxels, more than the 262144 the game plays in reasonable time and memory"},
        {"TooManyPiles", with("  </looseDirtObjectPositions>", ManyPiles(1001) + "  </looseDirtObjectPositions>"),
         "1002 loose dirt piles, more than the 1000 the game plays in reasonable time"},
        {"TwoRoots", sample + "<TerrainData />", "2 root elements; XML allows one"},
        {"ForbiddenCharacter", with("Level_Park_Prototype<", "Level&#xFFFE;<"), "U+FFFE"},
        {"NanPile", with("<x>2.2<", "<x>NaN<"), "loose dirt pile 1 is at (NaN, 0.5, -1)"},
        {"InfiniteOrigin", with("<z>0.1<", "<z>-INF<"), "originPoint.z is -INF"},
    };
    TempDir dir("terrain-tool-check");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".xml");
        if (!c.text.empty()) Save(file, c.text);
        // Strict mode is off, so the failing exit code has to come from an error and cannot be a
        // warning that was promoted.
        const Result r = Capture([&](auto& out, auto& err) { return TerrainTool::Check(file, false, out, err); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem);
        EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // A caller that looks only at standard output must not see a file approved when the exit
        // code rejects it.
        EXPECT_EQ(r.out.find("OK:"), std::string::npos) << r.out;
    }
}

TEST(TerrainToolCheck, GoodFilesAreOkWithTheGamesWarnings) {
    // Strict mode is on here, so success also proves that the sample raises no warnings. The full
    // output line is compared below, including the singular "pile" for a count of one.
    Result r =
        Capture([&](auto& out, auto& err) { return TerrainTool::Check(Sample("Sample_3x2x2.xml"), true, out, err); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "OK: " + Sample("Sample_3x2x2.xml").string() +
                         ": 3 x 2 x 2 = 12 voxels, 1 dug in the play grid, 2 dug in the target, 1 loose dirt pile\n");

    // The game's level names its scenery: OK with nothing to warn of.
    r = Capture([&](auto& out, auto& err) { return TerrainTool::Check(DigCubeBlock(), false, out, err); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    // Only the beginning of the line is compared, so the dug and pile counts of this level are not
    // fixed by this test.
    EXPECT_NE(r.out.find("OK: " + DigCubeBlock().string() + ": 10 x 5 x 1 = 50 voxels"), std::string::npos) << r.out;

    // Without one, the game warns and goes on, so does the check.
    {
        TempDir dir("terrain-tool-no-scenery");
        std::string level = Bytes(DigCubeBlock());
        const size_t from = level.find("  <levelEnvironmentPrefab>");
        // The search result is used as an erase position next, and std::string::erase throws when
        // given npos, so the test has to stop here if the element is absent.
        ASSERT_NE(from, std::string::npos);
        // Removes the whole line, from its indentation through its line feed, so no blank line is
        // left behind. The added one takes in the line feed and subtracting the start turns a
        // position into a length.
        level.erase(from, level.find('\n', from) + 1 - from);
        Save(dir / "DigCubeBlock.xml", level);
        r = Capture(
            [&](auto& out, auto& err) { return TerrainTool::Check(dir / "DigCubeBlock.xml", false, out, err); });
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(": no levelEnvironmentPrefab"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("(1 warning)"), std::string::npos) << r.out;
    }

    // Short, long and absent arrays are what the game fills in or ignores: warnings.
    const std::string sample = Bytes(Sample("Sample_3x2x2.xml"));
    // Must match an array line of the sample character for character, indentation and line feed
    // included, because its length is used to cut an entry out below.
    const std::string entry = "    <boolean>true</boolean>\n";
    const size_t cubesEnd = sample.find("  </cubes>");
    std::string noBedrock = sample;
    // Cuts the line directly before the closing tag, which is the bedrock entry. That leaves 12
    // entries for 12 voxels, so only the bedrock is missing. It relies on that last entry being
    // written exactly like the entry string.
    noBedrock.erase(cubesEnd - entry.size(), entry.size());
    std::string longTarget = sample;
    // Two more entries on top of the 12 give the 14 in the expected warning, with the last 2
    // ignored.
    longTarget.insert(longTarget.find("  </targetState>"), entry + entry);
    // Joins the text before the first array to the text from mapWidth on. Everything between them
    // is dropped, so both arrays have to lie in that stretch of the sample.
    const std::string noArrays =
        sample.substr(0, sample.find("  <cubes>")) + sample.substr(sample.find("  <mapWidth>"));
    // In the fractional case, 3 x 0.5 = 1.5 is truncated to 1, so the grid is 1 x 2 x 2 = 4
    // voxels. With the bedrock that calls for 5 entries, and of the 13 in the file the last 8 are
    // left over.
    const struct {
        const char* name;
        std::string text;
        // Every text listed must appear directly after the warning prefix and the file path.
        // Further warnings that are not listed do not fail the case.
        std::vector<const char*> expected;
    } cases[] = {
        {"NoBedrock", noBedrock, {"<cubes> has no bedrock entry (12 voxels need 13 entries"}},
        {"LongTarget", longTarget, {"<targetState> has 14 entries for 12 voxels; the game ignores the last 2"}},
        {"NoArrays", noArrays, {"no <cubes>", "no <targetState>"}},
        {"FractionalSize",
         Replaced(sample, "<widthResolution>1<", "<widthResolution>0.5<"),
         {"mapWidth x widthResolution = 1.5 is not a whole number; the game truncates it to 1 voxel",
          "<cubes> has 13 entries, 5 expected (4 voxels and the bedrock); the game ignores the last 8"}},
    };
    TempDir dir("terrain-tool-warn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".xml");
        Save(file, c.text);
        r = Capture([&](auto& out, auto& err) { return TerrainTool::Check(file, false, out, err); });
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const char* expected : c.expected)
            EXPECT_NE(r.out.find("warning: " + file.string() + ": " + expected), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("OK: " + file.string()), std::string::npos) << r.out;

        // The same file is checked again with only the strict flag changed, so the different
        // outcome can come from nothing but the warnings.
        r = Capture([&](auto& out, auto& err) { return TerrainTool::Check(file, true, out, err); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem) << "--strict fails on warnings";
        EXPECT_NE(r.err.find("--strict"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("OK:"), std::string::npos) << r.out;
    }
}

TEST(TerrainToolResave, GameLayoutComesOutByteForByte) {
    TempDir dir("terrain-tool-resave");
    // The empty save is included although the check rejects it for a mapWidth of 0. Resaving has
    // to work on any file that can be read, whether or not its map could be played.
    for (const auto& file : {Sample("Sample_3x2x2.xml"), Sample("Sample_empty_save.xml"), DigCubeBlock()}) {
        SCOPED_TRACE(file.string());
        const auto out = dir / file.filename();
        const Result r = Capture([&](auto& o, auto& e) { return TerrainTool::Resave(file, out, o, e); });
        ASSERT_EQ(r.code, 0) << r.err;
        // The comparison is on raw bytes, so the byte-order mark, line endings, indentation and
        // number formatting all have to survive.
        EXPECT_EQ(Bytes(out), Bytes(file));
    }
}

TEST(TerrainToolResave, OtherLayoutsComeOutInTheGamesLayout) {
    TempDir dir("terrain-tool-resave-other");
    const std::string original = Bytes(Sample("Sample_3x2x2.xml"));
    // The mark is three bytes long, and the substr(3) below removes it blindly. Without this
    // assertion, a sample lacking the mark would lose the start of its markup instead.
    ASSERT_EQ(original.rfind("\xEF\xBB\xBF", 0), 0u) << "the sample starts with the byte-order mark";
    Save(dir / "crlf-no-bom.xml", WithCrlf(original.substr(3)));
    Result r =
        Capture([&](auto& o, auto& e) { return TerrainTool::Resave(dir / "crlf-no-bom.xml", dir / "game.xml", o, e); });
    ASSERT_EQ(r.code, 0) << r.err;
    // Equality with the original shows that the mark was put back and the carriage returns were
    // removed.
    EXPECT_EQ(Bytes(dir / "game.xml"), original);

    // In place, and into a folder that does not exist yet.
    r = Capture(
        [&](auto& o, auto& e) { return TerrainTool::Resave(dir / "crlf-no-bom.xml", dir / "crlf-no-bom.xml", o, e); });
    ASSERT_EQ(r.code, 0) << r.err;
    // Input and output were the same path, so this holds only if the input is fully read before
    // the output is opened for writing.
    EXPECT_EQ(Bytes(dir / "crlf-no-bom.xml"), original);
    // The input is now the output of the first resave, so this also shows that resaving a file
    // already in the game's layout changes nothing. Two folder levels are missing, not just one.
    r = Capture(
        [&](auto& o, auto& e) { return TerrainTool::Resave(dir / "game.xml", dir / "new/sub/game.xml", o, e); });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Bytes(dir / "new/sub/game.xml"), original);
}

TEST(TerrainToolResave, UnreadableInputLeavesOutputAlone) {
    TempDir dir("terrain-tool-resave-bad");
    // Ends in the middle of a closing tag, so the file opens and reads but does not parse. The
    // other input, missing.xml, is never created, which covers failure at the earlier step.
    Save(dir / "broken.xml", "<TerrainData><mapWidth>3</mapWid");
    Save(dir / "kept.xml", "old contents");
    for (const char* input : {"broken.xml", "missing.xml"}) {
        SCOPED_TRACE(input);
        Result r = Capture([&](auto& o, auto& e) { return TerrainTool::Resave(dir / input, dir / "fresh.xml", o, e); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem);
        EXPECT_NE(r.err.find((dir / input).string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not written"), std::string::npos) << r.err;
        // The output must not even be created empty, since an empty file could later be taken for
        // a level.
        EXPECT_FALSE(std::filesystem::exists(dir / "fresh.xml"));

        // The same bad input again, now aimed at an output that already exists. Its old contents
        // must stay as they were, so the output may not be truncated before the input has been
        // read successfully.
        r = Capture([&](auto& o, auto& e) { return TerrainTool::Resave(dir / input, dir / "kept.xml", o, e); });
        EXPECT_EQ(r.code, TerrainTool::kExitProblem);
        EXPECT_EQ(Bytes(dir / "kept.xml"), "old contents");
    }
    // Nothing but the files written above.
    int files = 0;
    // Counts every entry directly in the folder, so a temporary file left by a failed resave would
    // raise the total above the two saved at the top, broken.xml and kept.xml.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2);
}

}  // namespace
