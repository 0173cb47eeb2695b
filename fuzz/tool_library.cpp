// Tool library files: any bytes load or are refused without harm, a refused
// file leaves the library as it was, and a library that loaded writes a
// document that loads. From there on writing and loading is a fixpoint (the
// first load may still take values the writer leaves out, such as 0 flutes).

#include <string>

#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "fuzz/FuzzSupport.h"
#include "qor/tools/ToolLibrary.h"

namespace {

// Loads the file; false when it is refused in any way.
bool load(ToolLibrary& library, const std::u16string& path) {
    try {
        return library.load(path);
    } catch (const DOM::SAXException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string scratch = fuzz::writeScratchFile("fuzz.tl.xml", fuzz::text(data, size));
    const std::u16string path(scratch.begin(), scratch.end());  // the scratch path is ASCII
    ToolLibrary library;
    library.metaText = u"before";
    library.tools.resize(1);
    if (!load(library, path)) {
        fuzz::check(library.metaText == u"before" && library.tools.size() == 1 && library.path.empty(),
                    "a refused file changed the library");
        return 0;
    }
    for (int32_t column : {0, 2, 5, 8}) {
        library.sort(column);
    }
    const DOM::Node document = library.createDocument();
    fuzz::check(!document.isEmpty(), "a library that loaded gives no document");
    fuzz::check(DOM::saveDocument(document, path), "a written library cannot be saved");
    ToolLibrary again;
    fuzz::check(load(again, path), "a written library does not load");
    const DOM::Node second = again.createDocument();
    fuzz::check(DOM::saveDocument(second, path), "a written library cannot be saved");
    ToolLibrary third;
    fuzz::check(load(third, path), "a written library does not load");
    fuzz::check(DOM::getXML(third.createDocument()) == DOM::getXML(second),
                "writing and loading is no fixpoint");
    return 0;
}
