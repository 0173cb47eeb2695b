// The reads of the parameters import that take the chosen file itself: its
// root element's namespace, the set, and the tool section. Any file reads or
// is refused without harm, and a refused read leaves the tool as it was.

#include <string>

#include "base/CodePage.h"
#include "base/xml/DocumentInformation.h"
#include "fuzz/FuzzSupport.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string path =
        fromUTF8(fuzz::writeScratchFile("imported.param.xml", fuzz::text(data, size)));
    try {
        getDocumentInformation(path);
    } catch (...) {
        // The import shows such a file as one that cannot be read.
    }
    Parameters parameters;
    readParametersFromFile(path, UNIT_MILLIMETERS, parameters);

    ToolSpecification tool;
    tool.number = 77;
    tool.diameter = 6.0;
    if (!readToolFromFile(path, tool)) {
        fuzz::check(tool.number == 77 && tool.diameter == 6.0, "a refused tool section changed the tool");
    }
    return 0;
}
