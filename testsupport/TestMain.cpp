#include <gtest/gtest.h>

#include "testsupport/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Every test program keeps its settings, registry hives and caches in a
    // folder of its own, so no test reads or writes the user's real ones.
    qortest::TempFolder processFolder;
    return RUN_ALL_TESTS();
}
