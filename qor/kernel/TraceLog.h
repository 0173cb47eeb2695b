#pragma once
// The developer's trace of what the add-in hands to the host and the kernel:
// one text file per host operation, "lmrx-<id>.log" in the folder "LMRX" under
// the host's C-hook folder, appended line by line, with indented blocks for
// nested calls. The id is that of the host's current operation at each line.
//
// A line carries a level word: category bits, of which only the kernel
// category is switched on (QOR_TRACE_CATEGORIES at build time), and two block
// bits: TRACE_OPEN opens an indented block after the line, TRACE_CLOSE closes
// one (TRACE_OPEN wins). Lines of several threads never mix: each write holds
// one lock. Every failure is silent; nothing here throws for want of a file.

#include <cstdint>
#include <list>
#include <string>

#include "base/FormatPrintf.h"

class Boundary2D;
class Vector2D;
struct XQPass;

enum TraceLevel : uint32_t {
    TRACE_TOOLS = 0x1,
    TRACE_HOLDERS = 0x2,
    TRACE_OPERATIONS = 0x4,
    TRACE_CHAINS = 0x8,
    TRACE_REGENERATION_RUN = 0x10,
    TRACE_REGENERATION = 0x20,
    TRACE_CHAINS_SHARED = 0x40,  // shares the switch of TRACE_CHAINS
    TRACE_KERNEL = 0x10000000,
    TRACE_KERNEL_DETAIL = 0x20000000,
    TRACE_CLOSE = 0x40000000,
    TRACE_OPEN = 0x80000000,
};

// True when a category bit of `level` is switched on; block bits alone never are.
bool isTraceEnabled(uint32_t level);

// Writes the indentation and `line` (which brings its own line end); then the
// block bit's "{" or "}" line. Nothing, not even a depth change, when the level
// is not enabled.
void traceLogLine(uint32_t level, const std::string& line);
// The same text with no category test and no block handling.
void traceLogTextLine(const std::string& line);

// The printf-style forms; a format that does not fit its arguments writes an
// empty line rather than failing.
template <class... Args>
void traceLog(uint32_t level, std::string_view format, const Args&... args) {
    if (isTraceEnabled(level)) {
        traceLogLine(level, formatPrintf(format, args...));
    }
}
template <class... Args>
void traceLogText(std::string_view format, const Args&... args) {
    traceLogTextLine(formatPrintf(format, args...));
}

// Appends the wide text, used as a printf format, without indentation or block
// handling, when the level is enabled.
void traceLogWide(uint32_t level, const std::u16string& text);

// Sets the depth to 0, creates the trace folder (one level) and deletes the
// current operation's trace file.
void resetTraceLog();

// A value as a default-formatted stream writes it, padded with blanks to 6
// characters, as one traced line.
void traceValue(uint32_t level, int32_t value);
void traceValue(uint32_t level, double value);

// `count` blanks; empty for 0 or less.
std::string makeIndent(int32_t count);

// The current depth of indentation (may be negative after an unmatched close).
int32_t getTraceDepth();
// The trace file of the current operation, in the folder "LMRX" of the user's
// private temporary folder; empty when the user has none.
std::u16string getTraceFilePath();

// Dumpers: each writes only when its category is switched on.
void dumpKernelStatus(std::string caption, int32_t status);
void dumpKernelStrategy(std::string caption, int32_t strategy);
void dumpKernelUtilityState(std::string caption, int32_t state);
// "Path size <n>", then per segment its type's name on a line of its own
// (none for a type without a name) and its point and second point.
void dumpKernelPath(const XQPass& pass);
void dumpBoundary2D(std::string caption, const Boundary2D& boundary);
void dumpBoundary2DList(std::string title, std::string caption, const std::list<Boundary2D>& boundaries,
                        uint32_t category = TRACE_CHAINS);
void dumpPoint2D(std::string caption, const Vector2D& point);
void dumpCenter(std::string caption, const Vector2D& center, bool clockwise);
