/*
 * Rewrites the process's environment in place and leaves the cleanup of the temporary folder to an
 * exit handler.
 */
#include "engine/testing/TestEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace engine::testing {
namespace {

std::filesystem::path gHome;

void RemoveHome() {
    std::error_code error;
    if (!gHome.empty()) std::filesystem::remove_all(gHome, error);
}

}  // namespace

void IsolateFromUserEnvironment() {
    // Names are gathered first because unsetenv rearranges environ, and removing during the walk
    // could skip entries. "TESSVALE_X=1" is stored as "TESSVALE_X".
    std::vector<std::string> ours;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "TESSVALE_", 9) == 0) ours.emplace_back(*entry, std::strcspn(*entry, "="));
    for (const std::string& name : ours) ::unsetenv(name.c_str());

    std::string folder = (std::filesystem::temp_directory_path() / "tessvale-test-home-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so folder holds the real path afterwards.
    if (::mkdtemp(folder.data()) == nullptr) {
        // No private folder: still keep the real ones out of reach.
        folder = "/nonexistent/tessvale-test-home";
    } else {
        gHome = folder;
        // Registered after gHome was constructed, so the handler runs before gHome is destroyed.
        std::atexit(RemoveHome);
    }
    ::setenv("XDG_CONFIG_HOME", (std::filesystem::path(folder) / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (std::filesystem::path(folder) / "data").c_str(), 1);
}

const std::filesystem::path& IsolatedHome() { return gHome; }

}  // namespace engine::testing
