#include "base/TextScanner.h"

#include "base/Exception.h"
#include "base/TextConversion.h"

double TextScanner::readDouble() {
    // The shared C-locale strtod: the process locale never changes how numbers read.
    ScannedDouble scanned = scanDouble(std::string_view(cursor, static_cast<size_t>(end - cursor)));
    if (scanned.length == 0 || (scanned.value == 0.0 && scanned.outOfRange)) {
        throwException(ParseException());
    }
    cursor += scanned.length;
    return scanned.value;
}
