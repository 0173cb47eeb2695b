// The test program runs the kernel and simulation libraries of this build,
// which lie outside the installation folder of the program.

#include "TestPaths.h"
#include "base/CodePage.h"
#include "qor/ApplicationContext.h"

namespace {

const bool builtKernelFoldersInstalled = [] {
    ApplicationContext::setFallbackKernelFolders(
        {fromUTF8(QOR_BUILT_KERNEL_FOLDER), fromUTF8(QOR_BUILT_SIMULATION_FOLDER)});
    return true;
}();

}  // namespace
