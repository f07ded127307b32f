/*
 * Creates a uniquely named folder on construction and deletes it on destruction.
 */
#include "engine/testing/TempDir.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <random>

namespace engine::testing {

TempDir::TempDir(std::string_view label) {
    static std::atomic<unsigned> counter{0};
    const unsigned salt = std::random_device{}();
    for (;;) {
        path_ = std::filesystem::temp_directory_path() /
                fmt::format("tessvale-{}-{}-{}-{:08x}", label, ::getpid(), counter++, salt);
        std::error_code error;
        // False without an error means the name already exists. The loop then retries with the
        // next counter value, so a folder left by someone else is never adopted.
        if (std::filesystem::create_directory(path_, error)) return;
        if (error) throw std::filesystem::filesystem_error("cannot create temp folder", path_, error);
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests may leave read-only folders behind; make them writable so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // Runs before the iterator advances, so a folder is already readable when the iterator
        // descends into it. A failure here goes to its own error code and does not end the walk.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    }
    std::filesystem::remove_all(path_, error);
}

}  // namespace engine::testing
