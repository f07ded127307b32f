/*
 * Saves a file through a uniquely named sibling that is renamed over the target, reads whole files
 * back, and clears siblings that interrupted saves left behind. The sibling's name links saving
 * and clearing: it carries the writer's process id, from which the cleanup tells whether that save
 * may still be running. Any change to the name in TempPathFor must be matched in IsOwnTempFileName
 * and RemoveStaleTempFiles.
 */
#include "engine/core/AtomicFile.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Closes the descriptor on every exit path.
struct FileDescriptor {
    // Negative means that nothing is owned.
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Gives up ownership, so that the destructor does not close the descriptor again; by then its
    // number may belong to a file opened by another thread.
    int Release() {
        const int released = fd;
        fd = -1;
        return released;
    }
};

// Stays in the target's folder because rename cannot cross file systems. The process id separates
// processes and the atomic counter separates threads: in process 812, a.json becomes
// a.json.tmp-812-0, and the next save gets -1.
std::filesystem::path TempPathFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += fmt::format(".tmp-{}-{}", ::getpid(), counter++);
    return temp;
}

// A single write may take only part of the data, so the loop advances past what was accepted. An
// interrupted call is repeated; after any other failure errno still holds the reason for the
// caller.
bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. Best effort: some file systems refuse fsync on folders.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error) {
    const std::filesystem::path temp = TempPathFor(path);
    bool tempCreated = false;

    // Takes the error code by value, so logging and unlink cannot overwrite it. The temporary file
    // is removed only once this call has created it; a file that made the exclusive open fail is
    // not ours to delete.
    auto fail = [&](std::string_view step, int code) {
        const std::string message = fmt::format("{} {}: {}", step, temp.string(), ErrnoText(code));
        Log::Error("Could not save {}: {}", path.string(), message);
        if (tempCreated) ::unlink(temp.c_str());
        if (error) *error = message;
        return false;
    };

    // Keep the permissions of the file being replaced; new files get the usual umask default.
    mode_t mode = 0666;
    // Zeroed so that S_ISREG is false below when there is no file to replace, which skips fchmod.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

    FileDescriptor file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (file.fd < 0) return fail("cannot create", errno);
    tempCreated = true;
    // The umask trims the mode given to open: under 022, a file with 0664 would come back as 0644.
    // Setting it again restores the exact bits.
    if (S_ISREG(existing.st_mode) && ::fchmod(file.fd, mode) != 0) return fail("cannot set permissions of", errno);
    if (!WriteAll(file.fd, contents)) return fail("cannot write", errno);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(file.fd) != 0) return fail("cannot flush", errno);
    if (::close(file.Release()) != 0) return fail("cannot close", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, since formatting, logging and unlink may all change errno.
        const int code = errno;
        const std::string message = fmt::format("cannot rename {} over it: {}", temp.string(), ErrnoText(code));
        Log::Error("Could not save {}: {}", path.string(), message);
        ::unlink(temp.c_str());
        if (error) *error = message;
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<std::string> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO put in a file's place cannot hang; only regular
    // files are read (a device could stream for ever).
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT) return fail("file not found");
        return fail(fmt::format("cannot open: {}", ErrnoText(errno)));
    }
    struct stat info {};
    // Examines the open descriptor rather than the path, so the checks apply to the very file that
    // is read.
    if (::fstat(file.fd, &info) != 0) return fail(fmt::format("cannot open: {}", ErrnoText(errno)));
    if (S_ISDIR(info.st_mode)) return fail("is a folder, not a file");
    if (!S_ISREG(info.st_mode)) return fail("is not a regular file");
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);

    std::string contents;
    // The size is only a hint for the allocation; the loop reads until end of file, so a file that
    // has grown is still read to its end.
    if (info.st_size > 0) contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(fmt::format("cannot read: {}", ErrnoText(errno)));
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<size_t>(got));
    }
    return contents;
}

bool IsOwnTempFileName(std::string_view name) {
    // <target>.tmp-<pid>-<counter>, as TempPathFor makes them.
    const auto mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos || mark == 0) return false;
    // Skips the five characters of the mark. Searching from the right lets the target's own name
    // contain it. Up to ten digits are accepted, enough for the largest 32-bit counter,
    // 4294967295.
    const std::string_view tail = name.substr(mark + 5);
    const auto dash = tail.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tail.size()) return false;
    auto digits = [](std::string_view text) {
        return text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

int RemoveStaleTempFiles(const std::filesystem::path& folder) {
    std::error_code code;
    std::filesystem::directory_iterator it(folder, code);
    if (code) return 0;  // no folder yet: nothing left over
    int removed = 0;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(code)) {
        if (code) break;
        const std::string name = it->path().filename().string();
        if (!IsOwnTempFileName(name)) continue;
        std::error_code typeError;
        // is_regular_file follows links, so symbolic links need their own test.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        // A save still being written by another running copy of the game is left alone.
        const std::string_view tail = std::string_view(name).substr(name.rfind(".tmp-") + 5);
        const long pid = std::strtol(std::string(tail.substr(0, tail.find('-'))).c_str(), nullptr, 10);
        // Another thread of this process may be saving right now.
        if (pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it
        // does but belongs to another user.
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0) Log::Info("Removed {} unfinished temporary save file(s) from {}", removed, folder.string());
    return removed;
}

}  // namespace engine
