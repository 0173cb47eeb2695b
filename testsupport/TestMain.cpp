#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include "testsupport/TestEnvironment.h"

namespace {

// The exit code of a run whose locale is missing outside CI (ctest's SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // QOR_TEST_LOCALE runs the tests under that locale (C and C++), as in a
    // host process that set it: a comma-decimal one shows numbers written or
    // read through the locale by mistake.
    if (const char* name = std::getenv("QOR_TEST_LOCALE"); name != nullptr && *name != '\0') {
        if (!qortest::haveLocale(name)) {
            std::fprintf(stderr, "locale %s is missing\n", name);
            return qortest::isCI() ? 1 : kSkipped;
        }
        std::locale::global(std::locale(name));
        std::setlocale(LC_ALL, name);
        std::printf("Running under the locale %s (decimal point '%s')\n", name,
                    std::localeconv()->decimal_point);
    }
    // Every test program keeps its settings, registry hives and caches in a
    // folder of its own, so no test reads or writes the user's real ones; and
    // sees only the fonts the install script installs, whatever else the
    // machine has.
    qortest::TempFolder processFolder;
    qortest::useFixedFonts(processFolder.path());
    // The software renderer draws on threads of its own, made with its first
    // context, and keeps a shader cache thread: a child forked after a test
    // drew has neither, and its first drawing would wait for them for ever.
    // Drawn on the drawing thread, as a child finds it.
    ::setenv("LP_NUM_THREADS", "0", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return RUN_ALL_TESTS();
}
