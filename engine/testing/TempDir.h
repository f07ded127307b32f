#pragma once

#include <filesystem>
#include <string_view>

namespace engine::testing {

// A fresh, empty folder under the system temp directory, removed with everything in it when
// the object goes away. Names are unique across processes, so tests may run in parallel.
class TempDir {
public:
    explicit TempDir(std::string_view label = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace engine::testing
