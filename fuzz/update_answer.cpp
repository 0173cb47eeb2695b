// The update server's version document: read from memory (as fetched) and
// from a file, it gives the same answer and the same fields.

#include "base/DateTime.h"
#include "base/net/VersionContentHandler.h"
#include "fuzz/FuzzXml.h"

namespace {

bool sameFields(const VersionContentHandler& a, const VersionContentHandler& b) {
    return a.getProduct() == b.getProduct() && a.getVersionText() == b.getVersionText() &&
           a.getReleaseDate().getValue() == b.getReleaseDate().getValue() && a.getMajor() == b.getMajor() &&
           a.getMinor() == b.getMinor() && a.getMicro() == b.getMicro() && a.getBuild() == b.getBuild() &&
           a.getNotes() == b.getNotes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    VersionContentHandler fromMemory;
    VersionContentHandler fromFile;
    if (fuzz::parseBothRoads(fromMemory, fromFile, bytes)) {
        fuzz::check(sameFields(fromMemory, fromFile), "memory and file parses give other versions");
    }
    return 0;
}
