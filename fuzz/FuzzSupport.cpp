/*
 * Ends the fuzz run through abort when an invariant breaks, and gives the whole process one
 * scratch folder, made on first use.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessvale-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so afterwards it holds the real folder
        // name.
        if (::mkdtemp(pattern.data()) == nullptr) Fail("no scratch folder");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ScratchFolder(), error);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace fuzz
