// The date-time service's answer: read from memory (as fetched) and from a
// file, it gives the same answer and the same time, and only an accepted
// answer gives a time.

#include "base/DateTime.h"
#include "base/net/DateTimeContentHandler.h"
#include "fuzz/FuzzXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    DateTimeContentHandler fromMemory(u"7");
    DateTimeContentHandler fromFile(u"7");
    if (fuzz::parseBothRoads(fromMemory, fromFile, bytes)) {
        fuzz::check(fromMemory.getTime().getValue() == fromFile.getTime().getValue(),
                    "memory and file parses give other times");
    }
    DateTimeContentHandler refusing(u"");
    fuzz::parseFetched(refusing, bytes);
    fuzz::check(refusing.getTime().getValue() == 0, "an empty answer code accepted an answer");
    return 0;
}
