// The main of every test binary.
#include <gtest/gtest.h>

#include "engine/testing/KeepLibrariesLoaded.h"
#include "engine/testing/TestEnvironment.h"

int main(int argc, char** argv) {
    engine::testing::KeepLibrariesLoaded();
    // Comes before GoogleTest starts, so fixtures and tests see only the changed environment.
    engine::testing::IsolateFromUserEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
