// Secrets in a file only the user can read: a JSON object of strings, replaced atomically
// through a temporary file that is created with mode 0600 before any secret is written to it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// write may take only part of the bytes, so the loop drops what was accepted and offers the rest:
// of 100 bytes with 60 taken, the next call gets the remaining 40. A call interrupted by a signal
// is repeated; other errors end the loop with errno still set for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// Writes `contents` to `path` through a 0600 temporary file renamed over it.
bool WritePrivateFile(const fs::path& path, std::string_view contents, std::string& error) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    // A bare file name has an empty parent path and needs no folder. Owner-only rights are applied
    // just to a folder created here; one that already exists keeps its own.
    if (!folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create " + folder.string() + ": " + ec.message();
            return false;
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // The temporary file sits beside the target because rename can replace a file atomically only
    // within one file system.
    const fs::path temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    // The mode counts only when open creates the file, so a leftover from an interrupted run is
    // unlinked first. O_EXCL then makes the call fail if something, even a symbolic link, has
    // taken the name again.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an empty or partial file.
    const bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may both change errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + temp.string() + ": " + std::strerror(savedErrno);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Keeps the credentials in memory: the first call of Get, Set or Erase fills the map from the
// file, and each change writes the whole map back through WritePrivateFile.
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(fs::path file) : file_(std::move(file)) {}

    std::optional<std::string> Get(std::string_view key) override {
        Load();
        const auto it = values_.find(std::string(key));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

    bool Set(std::string_view key, std::string_view value) override {
        Load();
        values_[std::string(key)] = std::string(value);
        return Save(key);
    }

    bool Erase(std::string_view key) override {
        Load();
        // Erasing a key that is not there counts as success and leaves the file untouched.
        if (values_.erase(std::string(key)) == 0) return true;
        return Save(key);
    }

    std::string Describe() const override { return "the file " + file_.string(); }

private:
    void Load() {
        // One read per store object: changes made to the file by another process afterwards are
        // not seen.
        if (loaded_) return;
        loaded_ = true;
        std::error_code ec;
        if (!fs::exists(file_, ec)) return;
        // A file others can read is tightened before it is read.
        const auto perms = fs::status(file_, ec).permissions();
        // Mode 0644 shares the bits 0044 with the group and others mask, so it is tightened to
        // 0600; a file already at 0600 gives none and passes without a warning.
        if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
            Log::Warn("Credential file {} was readable by others; it is now readable by you alone", file_.string());
            fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        }
        std::string error;
        const auto text = ReadTextFile(file_, &error);
        if (!text) {
            Log::Error("Credential file {} not read: {}", file_.string(), error);
            return;
        }
        const nlohmann::json root = engine::ParseJson(*text);
        if (!root.is_object()) {
            // Moving the file away keeps its contents, which the next Save would otherwise replace
            // with the new map.
            SetAside("it is not a JSON object");
            return;
        }
        // Entries that are not strings are skipped, so they are also gone from the file after the
        // next Save.
        for (const auto& [key, value] : root.items())
            if (value.is_string()) values_[key] = value.get<std::string>();
    }

    void SetAside(const char* why) {
        const fs::path aside = file_.string() + ".corrupt";
        std::error_code ec;
        fs::rename(file_, aside, ec);
        Log::Warn("Credential file {} not used ({}); moved to {}", file_.string(), why, aside.string());
    }

    // The key only names the entry in the error message; the whole map is written whichever entry
    // changed. Values stay out of the log.
    bool Save(std::string_view key) {
        nlohmann::json root = nlohmann::json::object();
        for (const auto& [name, value] : values_) root[name] = value;
        std::string error;
        if (!WritePrivateFile(file_, root.dump(), error)) {
            Log::Error("Credential \"{}\" not stored: {}", key, error);
            return false;
        }
        return true;
    }

    fs::path file_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;
};

}  // namespace

std::unique_ptr<CredentialStore> CreateFileCredentialStore(std::filesystem::path file) {
    return std::make_unique<FileCredentialStore>(std::move(file));
}

std::unique_ptr<CredentialStore> CreateDesktopCredentialStore(const std::filesystem::path& dataFolder) {
    // A null keyring means no session bus or no answering service, and only then does the file
    // store take over.
    if (auto keyring = CreateKeyringCredentialStore()) {
        Log::Info("Sign-in tokens are kept in {}", keyring->Describe());
        return keyring;
    }
    auto file = CreateFileCredentialStore(dataFolder / "credentials.json");
    Log::Warn("No desktop keyring answered; sign-in tokens are kept in {}, readable by you alone", file->Describe());
    return file;
}

}  // namespace engine
