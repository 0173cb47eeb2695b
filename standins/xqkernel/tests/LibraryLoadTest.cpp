// The built library loaded by absolute path, as the add-in loads it: its
// functions are found by name and compute a toolpath.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "TestPaths.h"
#include "standins/xqkernel/XQKernel.h"

namespace {

// Loads the kernel's shared library at run time, finds its C functions by name and drives one
// drilling operation through those pointers. The operation is known by an int handle: parameters
// are set on it and verified, then the run is started and its state polled until it drops below
// generating, and only then are passes read. bind casts each symbol to the function type declared
// in the header.
template <class F>
F bind(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

TEST(LibraryLoad, DrillingThroughTheLoadedLibrary) {
    void* library = dlopen(XQKERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = bind<decltype(&createOperation)>(library, "createOperation");
    auto setInt = bind<decltype(&setParameterInt)>(library, "setParameterInt");
    auto setDouble = bind<decltype(&setParameterDouble)>(library, "setParameterDouble");
    auto setPoint = bind<decltype(&setParameterPoint3D)>(library, "setParameterPoint3D");
    auto verify = bind<decltype(&verifyParameters)>(library, "verifyParameters");
    auto start = bind<decltype(&runAsync)>(library, "runAsync");
    auto state = bind<decltype(&getOperationState)>(library, "getOperationState");
    auto count = bind<decltype(&getNumberOfOutputPasses)>(library, "getNumberOfOutputPasses");
    auto pass = bind<decltype(&getOutputPass)>(library, "getOutputPass");
    auto remove = bind<decltype(&deleteOperation)>(library, "deleteOperation");
    // bind only records a missing symbol and still returns null, so this stops the test before a
    // null pointer is called.
    ASSERT_FALSE(::testing::Test::HasFailure());

    int op = create(39, "TEST", 4, 0, 0);
    ASSERT_GE(op, 0);
    setInt(op, 0, 4);
    setDouble(op, 1, 2.5);
    setDouble(op, 5, 0.01);
    setDouble(op, 63, 25);
    setDouble(op, 203, -8);
    setPoint(op, 1, 5, 6, 0);
    char text[1024];
    ASSERT_EQ(verify(op, text, sizeof text), XQ_KERNEL_STATUS_OK) << text;
    ASSERT_EQ(start(op), XQ_KERNEL_STATUS_OK);
    XQState s{};
    // At most 5000 polls with a 1 ms sleep each: a run that hangs fails the status check below
    // after some 5 seconds instead of blocking the test.
    for (int i = 0; i < 5000; ++i) {
        state(op, &s);
        if (s.status < XQ_PROCESSING_STATUS_GENERATING)
            break;
        usleep(1000);
    }
    EXPECT_EQ(s.status, XQ_PROCESSING_STATUS_DONE);
    ASSERT_EQ(count(op), 3u);
    XQPass p{};
    ASSERT_EQ(pass(op, 1, &p), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(p.kind, XQ_PASS_PREDRILL);
    ASSERT_EQ(p.count, 1u);
    EXPECT_EQ(p.segments[0].type, XQ_TYPE_LINE);
    // The values set above come back here: x from the point (5, 6, 0), z from parameter 203.
    EXPECT_EQ(p.segments[0].x, 5.0);
    EXPECT_EQ(p.segments[0].z, -8.0);
    remove(op);
    state(op, &s);
    EXPECT_EQ(s.status, XQ_PROCESSING_STATUS_INACTIVE);
    // Nothing of the kernel's C++ inside is visible.
    EXPECT_EQ(dlsym(library, "_ZN3xqk9Operation3runEv"), nullptr);
    dlclose(library);
}

}  // namespace
