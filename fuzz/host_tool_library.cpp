// The host's tool library file: any bytes open or are refused, and a library
// that opened lists its tools and closes.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratchFile("mill.tools", fuzz::text(data, size));
    mastercam::control::HostScope host;
    mastercam::Cnc::Tool::ToolLibrarySystem library;
    std::u16string wide(path.begin(), path.end());  // the scratch path is ASCII
    if (library.OpenLibrary(wide, true, false)) {
        library.CloseLibrary();
    }
    return 0;
}
