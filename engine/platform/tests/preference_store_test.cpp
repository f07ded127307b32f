/*
 * Exercises PreferenceStore through real files in a temporary folder. Most tests save with one
 * instance and read with a fresh one, since only a second instance proves what reached the disk.
 * The rest put something unusable at the path, such as broken JSON, a folder or a FIFO, and check
 * that the store moves it aside, logs the reason and starts with defaults. Log captures also
 * confirm that stored tokens stay out of the messages.
 */
#include "engine/core/AtomicFile.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;
using engine::testing::TempDir;

// Gives each test its own folder. path_ is initialised from dir_, so dir_ has to be declared
// first.
class PreferenceStoreTest : public ::testing::Test {
protected:
    // Binary mode keeps the bytes exactly as given, which the byte positions in the syntax errors
    // depend on. The temporary stream closes at the end of the statement, so the text is on disk
    // before a store opens the file.
    void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    TempDir dir_;
    fs::path path_ = dir_ / "prefs.json";
};

TEST_F(PreferenceStoreTest, ValuesKeepTheirTypesAcrossInstances) {
    {
        PreferenceStore store(path_);
        store.SetInt("highScore", 1200);
        store.SetInt("negative", -7);
        store.SetFloat("volume", 0.1f);
        // A whole number stored as a float: written without its type it would come back as an int,
        // which the mismatch checks below rule out.
        store.SetFloat("whole", 3.0f);
        store.SetString("playerName", "Zo\xC3\xAB \"the\" dozer");
        store.SetString("accessToken", "tok-123");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(path_);
    EXPECT_EQ(store.GetInt("highScore"), 1200);
    EXPECT_EQ(store.GetInt("negative"), -7);
    // Exact equality is intended: the file holds the short text 0.1, and reading that back into a
    // float gives the same value as 0.1f.
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetFloat("whole"), 3.0f);
    EXPECT_EQ(store.GetString("playerName"), "Zo\xC3\xAB \"the\" dozer");
    EXPECT_EQ(store.GetString("accessToken"), "tok-123");
    // Loading does not count as a change.
    EXPECT_FALSE(store.IsDirty());

    // A value stored with another type reads as the default: a float 3.0 is not the int 3.
    EXPECT_EQ(store.GetInt("whole", -1), -1);
    EXPECT_EQ(store.GetFloat("highScore", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("highScore", "none"), "none");
    EXPECT_EQ(store.GetInt("missing", 5), 5);

    // Stable, readable output: sorted keys and short floats.
    const std::string text = *ReadTextFile(path_);
    EXPECT_NE(text.find(R"("volume": {
      "type": "float",
      "value": 0.1
    })"),
              std::string::npos)
        << text;
    // highScore was set first, so this order can only come from sorting by key.
    EXPECT_LT(text.find("\"accessToken\""), text.find("\"highScore\""));
}

TEST_F(PreferenceStoreTest, SavesOnlyWhenSomethingChanged) {
    PreferenceStore store(path_);
    // Saving without changes reports success, so callers need not check IsDirty first.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(path_));  // nothing to write yet

    store.SetInt("level", 2);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    // The same value with the same type, and deleting a key that does not exist, both leave the
    // store clean.
    store.SetInt("level", 2);
    store.DeleteKey("absent");
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("level", 2.0f);  // same number, other type: a change
    EXPECT_TRUE(store.IsDirty());
}

TEST_F(PreferenceStoreTest, HasDeleteAndDeleteAllPersist) {
    {
        PreferenceStore store(path_);
        store.SetInt("a", 1);
        store.SetString("b", "two");
        store.SetFloat("c", 3.5f);
        store.DeleteKey("b");
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(path_);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        ASSERT_TRUE(store.Save());
    }
    // "c" was never deleted by name, so its absence here shows that DeleteAll reached the file.
    EXPECT_FALSE(PreferenceStore(path_).HasKey("c"));
}

// JSON has no notation for NaN or infinity. A refused value leaves the earlier one in place and
// logs one warning per attempt.
TEST_F(PreferenceStoreTest, NonFiniteFloatsAreRefused) {
    PreferenceStore store(path_);
    store.SetFloat("speed", 2.0f);
    LogCapture capture;
    store.SetFloat("speed", NAN);
    store.SetFloat("speed", INFINITY);
    EXPECT_EQ(store.GetFloat("speed"), 2.0f);
    EXPECT_EQ(capture.Lines(LogLevel::Warn),
              (std::vector<std::string>{"Preference \"speed\" not set: nan cannot be stored",
                                        "Preference \"speed\" not set: inf cannot be stored"}));
}

// Holds bare pointers, so the text must outlive the test run, as string literals and the
// namespace-scope kDeeplyNested do. The problem text is the middle part of the expected log line.
struct CorruptCase {
    const char* contents;
    const char* problem;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; otherwise it
// would show the raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.contents; }

// Arrays 300 deep: code that walks a value recursively would run out of stack on far deeper ones.
const std::string kDeeplyNested =
    R"({"format":1,"values":{"a":)" + std::string(300, '[') + std::string(300, ']') + "}}";

class CorruptPreferences : public PreferenceStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPreferences, AreMovedAsideAndReplacedByDefaults) {
    WriteFile(GetParam().contents);
    LogCapture capture;
    PreferenceStore store(path_);

    // Comparing the whole list, not a substring, also proves that one bad file yields exactly one
    // log line.
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"Preferences file " + path_.string() + " " + GetParam().problem +
                                       "; moved it to prefs.json.corrupt and started with defaults"});
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(fs::exists(path_));
    // The moved file keeps its bytes unchanged, so its contents can still be recovered by hand.
    EXPECT_EQ(ReadTextFile(dir_ / "prefs.json.corrupt"), GetParam().contents);
    EXPECT_EQ(capture.Count("tok-secret"), 0u);  // a token in the bad file must not reach the log
}

// Positions count from 1. In "{not json" the 'n' could still begin null, so byte 3, the 'o', is
// the first wrong one; in the refreshToken case 73 good bytes precede the raw tab at byte 74. The
// nested case has 300 arrays inside two objects, well past 256 levels. 4294967296 is 2^32, which
// does not fit a 32-bit int and would become 0 if it were cut down.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptPreferences,
    ::testing::Values(
        CorruptCase{"{not json", "is not valid JSON (syntax error at byte 3)"},
        CorruptCase{R"({"format":1,"values":{"accessToken":{"type":"string","value":"tok-secret")",
                    "is not valid JSON (syntax error at byte 74)"},
        CorruptCase{"", "is not valid JSON (syntax error at byte 1)"},
        CorruptCase{"{\"format\":1,\"values\":{\"refreshToken\":{\"type\":\"string\",\"value\":\"tok-secret\t\"}}}",
                    "is not valid JSON (syntax error at byte 74)"},
        CorruptCase{kDeeplyNested.c_str(), "is JSON nested deeper than 256 levels"},
        CorruptCase{"[1,2]", "is corrupt: the top level is not an object"},
        CorruptCase{R"({"format":2,"values":{}})", "is corrupt: unknown or missing format version"},
        CorruptCase{R"({"format":1,"values":[]})", "is corrupt: \"values\" is not an object"},
        CorruptCase{R"({"format":1,"values":{"a":3}})", "is corrupt: entry \"a\" has no type or value"},
        CorruptCase{R"({"format":1,"values":{"a":{"type":"int","value":"tok-secret"}}})",
                    "is corrupt: entry \"a\" has a bad int value"},
        CorruptCase{R"({"format":1,"values":{"a":{"type":"int","value":4294967296}}})",
                    "is corrupt: entry \"a\" has a bad int value"},
        CorruptCase{R"({"format":1,"values":{"a":{"type":"bool","value":true}}})",
                    "is corrupt: entry \"a\" has a bad bool value"}));

// The first free name is taken: ".corrupt", then ".corrupt.1", then ".corrupt.2". Each short-lived
// store below moves one bad file aside in its constructor.
TEST_F(PreferenceStoreTest, EarlierAsideFilesAreNotOverwritten) {
    WriteFile("first bad");
    { PreferenceStore store(path_); }
    WriteFile("second bad");
    { PreferenceStore store(path_); }
    WriteFile("third bad");
    LogCapture capture;
    PreferenceStore store(path_);

    EXPECT_EQ(ReadTextFile(dir_ / "prefs.json.corrupt"), "first bad");
    EXPECT_EQ(ReadTextFile(dir_ / "prefs.json.corrupt.1"), "second bad");
    EXPECT_EQ(ReadTextFile(dir_ / "prefs.json.corrupt.2"), "third bad");
    // The closing "and" ends the match right after the name, so a longer suffix would not pass.
    EXPECT_EQ(capture.Count("moved it to prefs.json.corrupt.2 and"), 1u);

    // The store works normally afterwards.
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(path_).GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, UnreadableFileIsMovedAside) {
    // A folder at the path cannot be read as a file, yet it can still be renamed, so it takes the
    // same way out as a corrupt file.
    fs::create_directory(path_);
    LogCapture capture;
    PreferenceStore store(path_);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Preferences file " + path_.string() +
                                                        " cannot be read: is a folder, not a file; moved it to "
                                                        "prefs.json.corrupt and started with defaults"});
    EXPECT_TRUE(fs::is_directory(dir_ / "prefs.json.corrupt"));
}

TEST_F(PreferenceStoreTest, AFifoInPlaceOfTheFileDoesNotHangTheStart) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    LogCapture capture;
    PreferenceStore store(path_);  // nobody writes to the FIFO: opening it to read must not wait
    EXPECT_EQ(capture.Count("cannot be read: is not a regular file; moved it to prefs.json.corrupt"), 1u);
    EXPECT_FALSE(store.HasKey("a"));
    store.SetInt("a", 1);
    // Works only because the FIFO has been moved away, so that a regular file can take its place.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(path_).GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, FailedSaveStaysDirtyAndRetries) {
    // A regular file stands where the parent folder should be, so creating the folder fails
    // whatever rights the user running the tests has.
    std::ofstream(dir_ / "blocker") << "a file where the folder should be";
    const fs::path blocked = dir_ / "blocker" / "prefs.json";
    PreferenceStore store(blocked);
    store.SetString("refreshToken", "tok-secret");

    LogCapture capture;
    EXPECT_FALSE(store.Save());
    // The flag may be cleared only after a successful write; otherwise the next Save would skip
    // the unsaved change.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(capture.Count("Could not save preferences: cannot create folder"), 1u);
    EXPECT_EQ(capture.Count("tok-secret"), 0u);
}

TEST_F(PreferenceStoreTest, CreatesTheFolderOnSave) {
    PreferenceStore store(dir_ / "new" / "deeper" / "prefs.json");
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(dir_ / "new" / "deeper" / "prefs.json").GetInt("a"), 1);
}

}  // namespace
}  // namespace engine
