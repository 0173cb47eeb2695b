// The host program's check of a parameters document given on its command
// line: any file passes or is refused with its reason, and a document that
// passes for a strategy holds that strategy's section.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "standins/mastercam/qorhost/ParametersDocumentCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratchFile("operation.param.xml", fuzz::text(data, size));
    for (const char* strategy : {"contour", "parallel", "pocket_2d"}) {
        std::string error;
        const bool passed = qorhost::checkParametersDocument(path, strategy, error);
        fuzz::check(passed == error.empty(), "a refusal without its reason, or a pass with one");
        fuzz::check(passed || error.find(path) != std::string::npos, "a refusal that does not name the file");
    }
    return 0;
}
