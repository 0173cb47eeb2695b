/*
 * Turns each call on an NC stream or a toolpath stream into one line of text, so tests can compare
 * whole call sequences. A method passes its name and arguments to line, which appends each
 * argument through the put overload for its type, and record stores the result and gives the
 * answer. That answer is true except for the one call chosen to be refused. The formats are part
 * of the expectations in tests such as the raw toolpath ones, so a changed separator or number
 * format breaks them.
 */
#include "nc/tests/RecordingStreams.h"

#include <charconv>
#include <cstdio>

#include "base/CodePage.h"
#include "geometry/Vector3D.h"

// Line breaks go between the calls and not after the last, so no calls give an empty text.
std::string CallRecorder::text() const {
    std::string all;
    for (const std::string& line : calls) {
        if (!all.empty())
            all += '\n';
        all += line;
    }
    return all;
}

// The line is stored before the count is compared, so a refused call is recorded as well. The
// count starts at 1: with refusedCall_ = 2 the second call answers false and the third true again,
// and 0 refuses none.
bool CallRecorder::record(std::string line) {
    calls.push_back(std::move(line));
    return calls.size() != refusedCall_;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 1.0 gives "1" and 0.1 gives "0.1".
std::string formatReal(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // The text has no terminator, so its end has to come from result.ptr. The longest double takes
    // 24 characters, which fit in the 32.
    return std::string(buffer, result.ptr);
}

std::string formatPoint(const Vector3D& p) {
    return "(" + formatReal(p.x) + "," + formatReal(p.y) + "," + formatReal(p.z) + ")";
}

// Reads back what formatPoint wrote after the prefix. For "move (1,2,3) 2" the prefix is "move "
// with its space, and the text after the closing bracket is ignored. On false, point may already
// hold the first coordinates, so callers must not use it then.
bool readPoint(const std::string& line, const std::string& prefix, Vector3D& point) {
    // Comparing one character more than the prefix checks the bracket too. A line that is too
    // short compares as different, so the pointer below stays within the line.
    if (line.compare(0, prefix.size() + 1, prefix + "(") != 0) {
        return false;
    }
    const char* at = line.data() + prefix.size() + 1;
    const char* const end = line.data() + line.size();
    double* const coordinates[] = {&point.x, &point.y, &point.z};
    for (int i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(at, end, *coordinates[i]);
        // The test for the end comes before *next is read. A comma must follow x and y and the
        // closing bracket z, so "(1,2)" fails at the second number.
        if (error != std::errc() || next == end || *next != (i < 2 ? ',' : ')')) {
            return false;
        }
        at = next + 1;
    }
    return true;
}

// Zero gives "0x0". The longest result, "0xffffffff", takes 11 bytes with its terminator.
std::string formatFlags(uint32_t flags) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%x", flags);
    return buffer;
}

namespace {

// Gives flag words a type of their own, so that put chooses hexadecimal for them. A plain uint32_t
// is printed in decimal: 16 becomes "16", but as Flags "0x10".
struct Flags {
    uint32_t value;
};

void put(std::string& s, double v) { s += formatReal(v); }
void put(std::string& s, const Vector3D& v) { s += formatPoint(v); }
void put(std::string& s, Flags f) { s += formatFlags(f.value); }
// Pointers convert to bool, so without the two text overloads below a name would be printed as
// "true".
void put(std::string& s, bool b) { s += b ? "true" : "false"; }
void put(std::string& s, int v) { s += std::to_string(v); }
void put(std::string& s, uint32_t v) { s += std::to_string(v); }
void put(std::string& s, uint64_t v) { s += std::to_string(v); }
// A null pointer is written without quotes, which keeps it apart from the text "null". Quotes
// inside a text are not escaped.
void put(std::string& s, const char* t) { s += t ? "\"" + std::string(t) + "\"" : std::string("null"); }
// Wide text is converted to UTF-8, so it can be compared with ordinary string literals.
void put(std::string& s, const char16_t* t) { s += t ? "\"" + toUTF8(t) + "\"" : std::string("null"); }

// Puts a space before each argument and appends them from left to right; without arguments the
// line is just the name. The put overloads must stay above this template, because for built-in
// types such as double only functions declared before it are found.
template <class... Args>
std::string line(const char* name, const Args&... args) {
    std::string s = name;
    ((s += ' ', put(s, args)), ...);
    return s;
}

}  // namespace

bool RecordingNCStream::reserved0(uintptr_t value) { return record(line("reserved0", value)); }
bool RecordingNCStream::reserved1(uintptr_t value) { return record(line("reserved1", value)); }
bool RecordingNCStream::wideComment(const char16_t* text) { return record(line("wideComment", text)); }
bool RecordingNCStream::comment(const char* text) { return record(line("comment", text)); }
// The code is passed as a plain number, not as Flags, and so appears in decimal.
bool RecordingNCStream::reserved4(uint32_t code) { return record(line("reserved4", code)); }
bool RecordingNCStream::reserved5(uintptr_t value) { return record(line("reserved5", value)); }
bool RecordingNCStream::reserved6(uintptr_t value) { return record(line("reserved6", value)); }
bool RecordingNCStream::reserved7(double value) { return record(line("reserved7", value)); }
bool RecordingNCStream::setRadiusCompensationActive(bool active) {
    return record(line("setRadiusCompensationActive", active));
}
bool RecordingNCStream::setRadiusCompensationSide(int side) {
    return record(line("setRadiusCompensationSide", side));
}
bool RecordingNCStream::beginDocument() { return record(line("beginDocument")); }
bool RecordingNCStream::setFloatParameter(const char* name, double value) {
    return record(line("setFloatParameter", name, value));
}
bool RecordingNCStream::setIntegerParameter(const char* name, int value) {
    return record(line("setIntegerParameter", name, value));
}
bool RecordingNCStream::setWideStringParameter(const char* name, const char16_t* value) {
    return record(line("setWideStringParameter", name, value));
}
bool RecordingNCStream::setStringParameter(const char* name, const char* value) {
    return record(line("setStringParameter", name, value));
}
bool RecordingNCStream::reserved15(uintptr_t first, uintptr_t second) {
    return record(line("reserved15", first, second));
}
bool RecordingNCStream::setContext(const NCContext& context) {
    // The line names just some of the members, so the whole context is kept too, even when the
    // call is refused. Entries are in call order.
    contexts.push_back(context);
    return record("setContext unit=" + std::to_string(context.unit) + " compensation=" +
                  std::to_string(context.compensation) + " origin=" + formatPoint(context.origin) +
                  " workOffset=" + std::to_string(context.workOffset));
}
bool RecordingNCStream::setTool(const NCTool& tool) {
    // As with contexts, the full tool is kept beside the shortened line.
    tools.push_back(tool);
    return record("setTool number=" + std::to_string(tool.number) + " type=" + std::to_string(tool.type) +
                  " diameter=" + formatReal(tool.diameter) + " unit=" + std::to_string(tool.unit));
}
bool RecordingNCStream::toolChange() { return record(line("toolChange")); }
bool RecordingNCStream::beginSection() { return record(line("beginSection")); }
bool RecordingNCStream::beginGroup(const char* id) { return record(line("beginGroup", id)); }
bool RecordingNCStream::endGroup() { return record(line("endGroup")); }
bool RecordingNCStream::endSection() { return record(line("endSection")); }
// The flags are always written, so a dwell of 1.5 without flags reads "dwell 1.5 0x0", unlike the
// toolpath stream's "dwell 1.5".
bool RecordingNCStream::dwell(double time, uint32_t flags) {
    return record(line("dwell", time, Flags{flags}));
}
bool RecordingNCStream::rapid(const Vector3D& to, uint32_t flags) {
    return record(line("rapid", to, Flags{flags}));
}
bool RecordingNCStream::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    return record(line("rapid5D", to, direction, Flags{flags}));
}
bool RecordingNCStream::linear(const Vector3D& to, double feed, uint32_t flags) {
    return record(line("linear", to, feed, Flags{flags}));
}
bool RecordingNCStream::linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) {
    return record(line("linear5D", to, direction, feed, Flags{flags}));
}
// The centre comes before the end point, in the order of the parameters. Both are printed alike,
// so a swapped pair shows only in the values.
bool RecordingNCStream::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                              uint32_t flags) {
    return record(line("arcCW", center, to, normal, feed, Flags{flags}));
}
bool RecordingNCStream::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                               double feed, uint32_t flags) {
    return record(line("arcCCW", center, to, normal, feed, Flags{flags}));
}
// Sweep and feed stand next to each other as bare numbers, the sweep first.
bool RecordingNCStream::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                 double sweep, double feed, uint32_t flags) {
    return record(line("circular", center, to, normal, sweep, feed, Flags{flags}));
}
bool RecordingNCStream::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                 double feed, uint32_t flags) {
    return record(line("circleCW", center, to, normal, feed, Flags{flags}));
}
bool RecordingNCStream::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                  double feed, uint32_t flags) {
    return record(line("circleCCW", center, to, normal, feed, Flags{flags}));
}
bool RecordingNCStream::reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                   uint32_t flags) {
    return record(line("reserved33", a, b, c, d, Flags{flags}));
}
bool RecordingNCStream::reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                   uint32_t flags) {
    return record(line("reserved34", a, b, c, d, Flags{flags}));
}
bool RecordingNCStream::reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                   double e, uint32_t flags) {
    return record(line("reserved35", a, b, c, d, e, Flags{flags}));
}
bool RecordingNCStream::reserved36() { return record(line("reserved36")); }
bool RecordingNCStream::lineNumber(uint32_t number) { return record(line("lineNumber", number)); }
bool RecordingNCStream::endDocument() { return record(line("endDocument")); }

// From here on the lines have no flags; where a move has a type, it ends the line as a decimal
// number, as in "move (1,2,3) 2".
bool RecordingToolpathStream::begin() { return record(line("begin")); }
bool RecordingToolpathStream::progress(uint64_t done, uint64_t total) {
    return record(line("progress", done, total));
}
bool RecordingToolpathStream::toolChange() { return record(line("toolChange")); }
bool RecordingToolpathStream::beginPass() { return record(line("beginPass")); }
bool RecordingToolpathStream::dwell(double seconds) { return record(line("dwell", seconds)); }
bool RecordingToolpathStream::move(const Vector3D& to, int type) { return record(line("move", to, type)); }
bool RecordingToolpathStream::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                  int type) {
    return record(line("arc", center, to, normal, type));
}
bool RecordingToolpathStream::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return record(line("move5D", to, direction, type));
}
// Recorded and accepted like the other calls, whereas RawToolpathWriter answers false to it.
bool RecordingToolpathStream::reserved8(uintptr_t first, uintptr_t second) {
    return record(line("reserved8", first, second));
}
bool RecordingToolpathStream::beginGroup(const char* id) { return record(line("beginGroup", id)); }
bool RecordingToolpathStream::endGroup() { return record(line("endGroup")); }
bool RecordingToolpathStream::setIntegerParameter(const char* name, int value) {
    return record(line("setIntegerParameter", name, value));
}
// A real that was stored in single precision arrives widened and shows its extra digits, as in
// 0.10000000149011612 for 0.1f.
bool RecordingToolpathStream::setFloatParameter(const char* name, double value) {
    return record(line("setFloatParameter", name, value));
}
bool RecordingToolpathStream::setStringParameter(const char* name, const char* value) {
    return record(line("setStringParameter", name, value));
}
bool RecordingToolpathStream::setWideStringParameter(const char* name, const char16_t* value) {
    return record(line("setWideStringParameter", name, value));
}
bool RecordingToolpathStream::reserved15(uint32_t code) { return record(line("reserved15", code)); }
// Refusing this last call lets a test see whether the caller passes the end's answer on as its own
// result.
bool RecordingToolpathStream::end() { return record(line("end")); }
