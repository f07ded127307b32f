#pragma once
// E-mails the service would send, written as one .eml file each into a folder instead. Files
// appear whole (written aside, then renamed) and never overwrite one another.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace devplatform {

struct Mail {
    std::string to;       // a validated address
    std::string subject;  // one line
    std::string body;     // plain text
};

class Outbox {
public:
    explicit Outbox(std::filesystem::path folder);
    // Writes the mail and returns its file; throws std::runtime_error when the folder cannot take it.
    std::filesystem::path Write(const Mail& mail, const std::string& kind, std::int64_t now);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::atomic<unsigned> sequence_{0};
};

// "2026-12-24T23:59:59Z"
std::string IsoTime(std::int64_t seconds);

}  // namespace devplatform
