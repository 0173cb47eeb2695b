/*
 * Builds the per-operation prefix and puts it before each non-empty line of a text, so that output
 * from several sources can share one stream.
 */
#include "standins/mastercam/qorhost/OperationLines.h"

namespace qorhost {

std::string operationLinePrefix(int number, const std::string& name) {
    return "qorhost: [" + std::to_string(number) + "] " + name + ": ";
}

std::string prefixedLines(const std::string& prefix, const std::string& text) {
    std::string lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines += prefix + text.substr(start, end - start) + "\n";
        }
        // Steps past the line end; without a final one this passes the size and ends the loop.
        start = end + 1;
    }
    return lines;
}

}  // namespace qorhost
