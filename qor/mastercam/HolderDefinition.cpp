/*
 * Turns holder sections into the "$holder{...}" text and back, with the length before the diameter
 * in both directions. The reader keeps one section across its loop, so a "<" simply leaves the
 * earlier value in place; the writer remembers the previous pair and writes "<" where a value
 * repeats. A change to the order or to the meaning of "<" must be made on both sides.
 */
#include "qor/mastercam/HolderDefinition.h"

#include <cmath>

#include "base/Exception.h"
#include "base/FormatPrintf.h"
#include "base/TextScanner.h"
#include "qor/kernel/TraceLog.h"

namespace {

constexpr double SAME_VALUE = 1e-9;

void skipBlanks(TextScanner& scanner) {
    while (*scanner.cursor == ' ' || *scanner.cursor == '\t') {
        ++scanner.cursor;
    }
}

// "<" keeps `value`; anything else is read as a number (ParseException when none).
void readValue(TextScanner& scanner, double& value) {
    if (*scanner.cursor == '<') {
        ++scanner.cursor;
    } else {
        value = scanner.readDouble();
    }
    skipBlanks(scanner);
}

// "%g" gives six significant digits at most. Values near 0 are set to 0 first, so that 1e-12
// prints as "0". The leading zero goes only in front of a point at the very start: 0.25 gives
// ".25", but -0.25 stays "-0.25".
std::string printValue(double value) {
    std::string text = formatPrintf("%g", std::fabs(value) < SAME_VALUE ? 0.0 : value);
    if (text.size() > 1 && text.compare(0, 2, "0.") == 0) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace

Validified<std::vector<ToolGeometry::Section>> getHolderDefinition(const std::string& text) {
    traceLog(TRACE_HOLDERS | TRACE_OPEN,
             "Validified<vector<ToolGeometry::Section>> getHolderDefinition(const std::string& text)\n");
    std::vector<ToolGeometry::Section> holder;
    TextScanner scanner(text);
    // The search stops at the first "$" of the text, and what follows that character is tried as
    // the definition.
    while (scanner.cursor != scanner.end && *scanner.cursor != '$') {
        ++scanner.cursor;
    }
    bool isDefinition = false;
    if (scanner.cursor != scanner.end) {
        ++scanner.cursor;
        isDefinition = scanner.matchIgnoreCase("holder");
    }
    try {
        if (isDefinition) {
            skipBlanks(scanner);
            if (*scanner.cursor == '{') {
                ++scanner.cursor;
                skipBlanks(scanner);
                // Declared outside the loop on purpose: each round overwrites the same section,
                // and "<" relies on finding the value of the round before.
                ToolGeometry::Section section;
                while (*scanner.cursor != '}') {
                    readValue(scanner, section.length);
                    readValue(scanner, section.diameter);
                    // Added after both values were read, so a section whose diameter fails to
                    // parse is left out while the ones before it stay.
                    holder.push_back(section);
                    traceLog(TRACE_HOLDERS, "%g / %g\n", section.length, section.diameter);
                }
            }
        }
    } catch (const ParseException&) {
        // A malformed definition keeps the sections read so far.
    }
    traceLog(TRACE_HOLDERS, "holder.size() - %d\n", static_cast<int>(holder.size()));
    traceLog(TRACE_HOLDERS | TRACE_CLOSE,
             "Validified<vector<ToolGeometry::Section> > getHolderDefinition - return holder\n");
    return holder;
}

std::string getHolderDefinitionString(const std::vector<ToolGeometry::Section>& holder) {
    traceLog(TRACE_HOLDERS | TRACE_OPEN,
             "string getHolderDefinitionString(const std::vector<ToolGeometry::Section>& holder)\n");
    traceLog(TRACE_HOLDERS, "holder.size() - %d\n", static_cast<int>(holder.size()));
    std::string result = "$holder{";
    // No real length or diameter comes near 1e99, so the first section is written with numbers and
    // not with "<".
    double previousLength = 1e99;
    double previousDiameter = 1e99;
    bool separate = false;
    // A blank is needed only between two numbers, since "<" parts them by itself. Sections 10/50
    // and 10/40 give "$holder{10 50<40}": the repeated length becomes "<" and clears `separate`,
    // so 40 follows without a blank.
    auto append = [&](double value, double previous) {
        if (std::fabs(value - previous) < SAME_VALUE) {
            result += '<';
            separate = false;
        } else {
            if (separate) {
                result += ' ';
            }
            result += printValue(value);
            separate = true;
        }
    };
    for (const ToolGeometry::Section& section : holder) {
        append(section.length, previousLength);
        append(section.diameter, previousDiameter);
        previousLength = section.length;
        previousDiameter = section.diameter;
    }
    traceLog(TRACE_HOLDERS | TRACE_CLOSE, "string getHolderDefinitionString - return result + }\n");
    return result + "}";
}
