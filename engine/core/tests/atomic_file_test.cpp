/*
 * Tests for saving a file by way of a temporary and a rename, reading it back, and clearing
 * temporaries left by processes that died. They use real files, FIFOs and process ids inside a
 * TempDir made per test, so they need a POSIX system. Where log output matters, a LogCapture is
 * created before the call under test. Folder listings then show whether a temporary stayed behind.
 */
#include "engine/core/AtomicFile.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;
using engine::testing::TempDir;

// Sorted because directory_iterator gives entries in no specified order. Subfolders are listed
// too, but not entered.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The stream is a temporary object, so it is flushed and closed by the end of the statement,
// before the caller looks at the file.
void WritePlain(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const fs::path file = dir / "save.json";
    // The explicit length keeps the text after the NUL; without it the string would be just "a".
    const std::string binary("a\0b\nc", 5);

    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    ASSERT_TRUE(WriteFileAtomically(file, binary));
    std::string error;
    EXPECT_EQ(ReadTextFile(file, &error), binary) << error;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"save.json"});

    // Empty contents are a valid save and read back as an empty string, distinct from the
    // std::nullopt of a failed read.
    ASSERT_TRUE(WriteFileAtomically(file, ""));
    EXPECT_EQ(ReadTextFile(file), "");
}

TEST(AtomicFile, ReplacingKeepsThePermissionsOfTheOldFile) {
    TempDir dir;
    const fs::path file = dir / "token.json";
    WritePlain(file, "old");
    // Owner-only access is narrower than the usual default for new files, so a replacement created
    // with default permissions would show up.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AtomicFile, FailedRenameLeavesTheTargetAndNoTemporary) {
    // A folder in the way of the target makes the final rename fail after the temporary file
    // was written: the failure path that has the most to clean up.
    TempDir dir;
    const fs::path target = dir / "prefs.json";
    fs::create_directory(target);
    // This file proves that the failed save leaves the contents of the blocking folder alone.
    WritePlain(target / "keep.txt", "kept");

    LogCapture capture;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "new contents", &error));

    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    // Exactly one line is logged, and it ends with the same text the caller receives in error.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "Could not save " + target.string() + ": " + error);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(ReadTextFile(target / "keep.txt"), "kept");
}

TEST(AtomicFile, MissingFolderFailsWithContext) {
    TempDir dir;
    const fs::path target = dir / "no-such-folder" / "save.json";
    LogCapture capture;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(capture.Count("Could not save " + target.string()), 1u);
    // A failed save must not create the missing folder either.
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST(AtomicFile, ReadReportsMissingFilesAndFolders) {
    TempDir dir;
    LogCapture capture;
    std::string error;
    EXPECT_EQ(ReadTextFile(dir / "absent.txt", &error), std::nullopt);
    EXPECT_EQ(error, "file not found");
    EXPECT_EQ(ReadTextFile(dir.Path(), &error), std::nullopt);
    EXPECT_EQ(error, "is a folder, not a file");
    // Reading reports through error alone, whereas failed saves also log.
    EXPECT_TRUE(capture.Lines().empty());  // the caller decides whether this is worth a log line
}

TEST(AtomicFile, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    const fs::path fifo = dir / "prefs.json";
    // The FIFO has an ordinary file name, so only its type can give it away.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // Nobody writes to the FIFO: a blocking open would never return.
    EXPECT_EQ(ReadTextFile(fifo, &error), std::nullopt);
    EXPECT_EQ(error, "is not a regular file");
    // This device never reaches end of file, so reading until the end would not finish.
    EXPECT_EQ(ReadTextFile("/dev/zero", &error), std::nullopt);
    EXPECT_EQ(error, "is not a regular file");
}

// A process id that no longer runs: a child that has exited and been reaped.
pid_t DeadProcessId() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers the child inherited, so test output is not
    // written twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The id counts as dead only after waitpid: an unreaped child still holds its process table
    // entry.
    return child;
}

TEST(AtomicFile, StaleTemporariesOfKilledSavesAreRemoved) {
    TempDir dir;
    const std::string dead = std::to_string(DeadProcessId());
    const std::string own = std::to_string(::getpid());
    // The parent stands for another process that is still running, so its temporary must survive.
    const std::string parent = std::to_string(::getppid());
    // Just two names pair a dead process id with a numeric counter. The rest must stay: a finished
    // save, ids of live processes, a non-numeric id, a missing part and a non-numeric counter.
    for (const std::string& name : std::vector<std::string>{
             "prefs.json", "prefs.json.tmp-" + dead + "-0", "request-cache.json.tmp-" + dead + "-17",
             "prefs.json.tmp-" + own + "-1", "prefs.json.tmp-" + parent + "-2", "notes.tmp-abc-1", "keep.tmp-1",
             "photo.tmp-" + dead + "-x"})
        std::ofstream(dir / name) << "x";
    // The name fits the pattern, but a folder must not be removed.
    fs::create_directory(dir / ("folder.tmp-" + dead + "-3"));

    LogCapture capture;
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path()), 2);
    EXPECT_FALSE(fs::exists(dir / ("prefs.json.tmp-" + dead + "-0")));
    EXPECT_FALSE(fs::exists(dir / ("request-cache.json.tmp-" + dead + "-17")));
    for (const std::string& kept : std::vector<std::string>{
             "prefs.json", "prefs.json.tmp-" + own + "-1", "prefs.json.tmp-" + parent + "-2", "notes.tmp-abc-1",
             "keep.tmp-1", "photo.tmp-" + dead + "-x", "folder.tmp-" + dead + "-3"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept << " belongs to a running save or is not ours";
    EXPECT_EQ(capture.Count("Removed 2 unfinished temporary save file(s) from " + dir.Path().string()), 1u);
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(RemoveStaleTempFiles(dir / "absent"), 0);
}

}  // namespace
}  // namespace engine
