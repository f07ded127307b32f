#include "engine/core/AtomicFile.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Closes the descriptor on every exit path.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Release() {
        const int released = fd;
        fd = -1;
        return released;
    }
};

std::filesystem::path TempPathFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += fmt::format(".tmp-{}-{}", ::getpid(), counter++);
    return temp;
}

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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error) {
    const std::filesystem::path temp = TempPathFor(path);
    bool tempCreated = false;

    auto fail = [&](std::string_view step, int code) {
        const std::string message = fmt::format("{} {}: {}", step, temp.string(), ErrnoText(code));
        Log::Error("Could not save {}: {}", path.string(), message);
        if (tempCreated) ::unlink(temp.c_str());
        if (error) *error = message;
        return false;
    };

    // Keep the permissions of the file being replaced; new files get the usual umask default.
    mode_t mode = 0666;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

    FileDescriptor file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (file.fd < 0) return fail("cannot create", errno);
    tempCreated = true;
    if (S_ISREG(existing.st_mode) && ::fchmod(file.fd, mode) != 0) return fail("cannot set permissions of", errno);
    if (!WriteAll(file.fd, contents)) return fail("cannot write", errno);
    if (::fsync(file.fd) != 0) return fail("cannot flush", errno);
    if (::close(file.Release()) != 0) return fail("cannot close", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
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
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (!std::filesystem::exists(status)) return fail("file not found");
    if (std::filesystem::is_directory(status)) return fail("is a folder, not a file");

    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fmt::format("cannot open: {}", ErrnoText(errno)));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return fail(fmt::format("cannot read: {}", ErrnoText(errno)));
    return std::move(buffer).str();
}

}  // namespace engine
