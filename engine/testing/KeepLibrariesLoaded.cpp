#include "engine/testing/KeepLibrariesLoaded.h"

// Replaces the C library's dlclose for the whole process (the executable's definition comes
// first in symbol lookup). Unloading is never needed by a short-lived test process.
extern "C" int dlclose(void*) { return 0; }

namespace engine::testing {
void KeepLibrariesLoaded() {}
}  // namespace engine::testing
