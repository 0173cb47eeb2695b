/*
 * Writes an indented text trace, a line or a block at a time, into a file chosen by the host's
 * current operation. The guarded entry points first ask isTraceEnabled, then compose their text
 * with the shared depth and hand it to append while holding writeLock. The dumpers turn kernel
 * codes, passes and boundaries into such lines through the unguarded text form. An opening level
 * has to be paired with a closing one, since the depth is shared by the whole process.
 */
#include "qor/kernel/TraceLog.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <mutex>
#include <sstream>

#include "base/CodePage.h"
#include "base/system/Path.h"
#include "base/system/TempFiles.h"
#include "geometry/Boundary2D.h"
#include "geometry/Math.h"
#include "standins/mastercam/Operations.h"
#include "standins/xqkernel/XQKernel.h"

#ifndef QOR_TRACE_CATEGORIES
// The default equals TRACE_KERNEL alone; a build may define another mask. A level of TRACE_KERNEL
// | TRACE_KERNEL_DETAIL passes with it because one matching bit is enough, while
// TRACE_KERNEL_DETAIL by itself does not.
#define QOR_TRACE_CATEGORIES 0x10000000u
#endif

namespace {

constexpr uint32_t kCategoryMask = ~(uint32_t{TRACE_OPEN} | uint32_t{TRACE_CLOSE});

// Changed only under writeLock; atomic because getTraceDepth reads it without the lock.
std::atomic<int32_t> depth{0};
std::mutex writeLock;

// The user's own: the installation's folder is shared by every user and
// process, and may not be writable at all. Checked at every use: a link or a
// folder open to others put in its place is never written through.
std::u16string traceFolder() {
    const std::u16string temporary = getTempFolder();
    if (temporary.empty()) {
        return {};
    }
    std::u16string folder = combinePath(temporary, u"LMRX");
    return preparePrivateFolder(folder) == 0 ? folder : std::u16string();
}

std::filesystem::path nativePath(const std::u16string& path) { return std::filesystem::path(toUTF8(path)); }

// Appends `text` to the current operation's file; the caller holds writeLock.
void append(const std::string& text) {
    // The path is worked out anew for each write, so lines follow the host's current operation
    // into another file as soon as it changes.
    std::u16string path = getTraceFilePath();
    if (path.empty()) {
        return;
    }
    std::ofstream out(nativePath(path), std::ios::binary | std::ios::app);
    if (out) {
        out << text;
    }
}

// The classic locale keeps the decimal point whatever the program's locale is. The default
// precision gives six significant digits: 0.1234567 becomes 0.123457.
std::string streamText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Pads on the right: "42" gets four blanks, and text of six characters or more is left whole.
void tracePadded(uint32_t level, std::string text) {
    if (text.size() < 6) {
        text.append(6 - text.size(), ' ');
    }
    traceLog(level, "%s", text);
}

void dumpBoundaryBody(const Boundary2D& boundary);

// The kernel's name of a segment type or of a group of them; null for others.
const char* getSegmentTypeName(int32_t type) {
    // Compares whole values, so a type with other bits set gives null, and dumpKernelPath then
    // writes its coordinates without a name.
    switch (type) {
        case XQ_TYPE_LINE:
            return "XQ_TYPE_LINE";
        case XQ_TYPE_HARC_CCW:
            return "XQ_TYPE_HARC_CCW";
        case XQ_TYPE_HARC_CW:
            return "XQ_TYPE_HARC_CW";
        case XQ_TYPE_HARC:
            return "XQ_TYPE_HARC";
        case XQ_TYPE_VARC_BELOW:
            return "XQ_TYPE_VARC_BELOW";
        case XQ_TYPE_VARC_ABOVE:
            return "XQ_TYPE_VARC_ABOVE";
        case XQ_TYPE_VARC:
            return "XQ_TYPE_VARC";
        case XQ_TYPE_HELICAL_ARC_CCW:
            return "XQ_TYPE_HELICAL_ARC_CCW";
        case XQ_TYPE_HELICAL_ARC_CW:
            return "XQ_TYPE_HELICAL_ARC_CW";
        case XQ_TYPE_HELICAL_ARC:
            return "XQ_TYPE_HELICAL_ARC";
        case XQ_TYPE_LINE_5D_AXIS:
            return "XQ_TYPE_LINE_5D_AXIS";
        case XQ_TYPE_LINE_5D_ROTATION:
            return "XQ_TYPE_LINE_5D_ROTATION";
        default:
            return nullptr;
    }
}

}  // namespace

bool isTraceEnabled(uint32_t level) {
    uint32_t categories = level & kCategoryMask;
    // The shared category borrows the switch of TRACE_CHAINS, and its own bit is taken out of the
    // test below: with a build mask of 0x8 a level of 0x40 becomes 0x48 and passes, with a mask of
    // 0x40 alone it does not.
    if ((categories & TRACE_CHAINS_SHARED) != 0) {
        categories |= TRACE_CHAINS;
    }
    return (categories & QOR_TRACE_CATEGORIES & ~uint32_t{TRACE_CHAINS_SHARED}) != 0;
}

std::string makeIndent(int32_t count) {
    // The test comes before the cast, which would turn a negative count into a huge size.
    return count > 0 ? std::string(static_cast<size_t>(count), ' ') : "";
}

int32_t getTraceDepth() { return depth.load(); }

std::u16string getTraceFilePath() {
    std::u16string folder = traceFolder();
    if (folder.empty()) {
        return {};
    }
    const mastercam::operation* current = mastercam::cur_op();
    // Without a current operation the lines go to the file of id 0.
    int32_t id = current != nullptr ? current->op_idn : 0;
    return combinePath(folder, u"lmrx-" + toWide(std::to_string(id)) + u".log");
}

void traceLogLine(uint32_t level, const std::string& line) {
    if (!isTraceEnabled(level)) {
        return;
    }
    // The lock covers reading the depth, writing and changing the depth, so that the indentation
    // fits the order of the lines in the file. The mutex is not recursive: nothing called while it
    // is held may trace.
    std::lock_guard guard(writeLock);
    int32_t current = depth.load();
    std::string text = makeIndent(2 * current) + line;
    if ((level & TRACE_OPEN) != 0) {
        text += makeIndent(2 * current) + "{\n";
        ++depth;
    } else if ((level & TRACE_CLOSE) != 0) {
        // The brace stands one step further left than the line, under the one that opened the
        // block. A block opened at depth 1 has its "{" after 2 blanks; its closing line at depth 2
        // gets 4 blanks and its "}" 2 again.
        text += makeIndent(2 * current - 2) + "}\n\n";
        --depth;
    }
    append(text);
}

void traceLogTextLine(const std::string& line) {
    std::lock_guard guard(writeLock);
    append(makeIndent(2 * depth.load()) + line);
}

void traceLogWide(uint32_t level, const std::u16string& text) {
    if (!isTraceEnabled(level)) {
        return;
    }
    // The text is the format and has no arguments, so a literal percent sign must be doubled in
    // it.
    std::string line = toNarrow(formatPrintf(std::u16string_view(text)));
    std::lock_guard guard(writeLock);
    append(line);
}

void resetTraceLog() {
    std::lock_guard guard(writeLock);
    depth.store(0);
    std::u16string folder = traceFolder();
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(nativePath(getTraceFilePath()), ignored);
}

void traceValue(uint32_t level, int32_t value) { tracePadded(level, std::to_string(value)); }

void traceValue(uint32_t level, double value) { tracePadded(level, streamText(value)); }

void dumpKernelStatus(std::string caption, int32_t status) {
    static const char* const names[] = {"XQ_KERNEL_STATUS_OK",
                                        "XQ_KERNEL_STATUS_ERROR",
                                        "XQ_KERNEL_STATUS_INVALID_JOB",
                                        "XQ_KERNEL_STATUS_INVALID_PARAMETERS",
                                        "XQ_KERNEL_STATUS_INVALID_CONTOUR",
                                        "XQ_KERNEL_STATUS_INVALID_SURFACE"};
    // The status is the index into the names, so their order must follow the kernel's numbers; a
    // number outside 0 to 5 writes nothing.
    if (isTraceEnabled(TRACE_KERNEL) && status >= 0 && status < 6) {
        traceLogText("%s\t: %s\n", caption, names[status]);
    }
}

void dumpKernelStrategy(std::string caption, int32_t strategy) {
    static const char* const names[] = {"UNKNOWN",         "CONTOUR2D",
                                        "POCKET2D",        "POCKET_3D",
                                        "CONTOUR_3D",      "CONSTANTCUT2D",
                                        "CONSTANT_CUT_3D", "HORIZONTAL",
                                        "VRONIOFFSET2D",   "LATHE_ROUGHING",
                                        "LATHE_GROOVING",  "CONTOUR5D",
                                        "THREADMILLING",   "LATHE_RADIAL_ROUGHING",
                                        "SWARF",           "FLOW"};
    if (!isTraceEnabled(TRACE_KERNEL)) {
        return;
    }
    // Numbers 0 to 15 index the table and 24 is named apart; others, such as the 26 or 39 that
    // CreateOperation can choose, write no line.
    if (strategy >= 0 && strategy < 16) {
        traceLogText("%s : XQ_STRATEGY_%s\n", caption, names[strategy]);
    } else if (strategy == 24) {
        traceLogText("%s : XQ_STRATEGY_%s\n", caption, "PARALLEL");
    }
}

void dumpKernelUtilityState(std::string caption, int32_t state) {
    static const char* const names[] = {
        "KernelInactive",         "KernelReady",           "KernelDone",
        "KernelPaused",           "KernelStopped",         "KernelGeneratingToolpath",
        "KernelOrderingToolpath", "KernelLinkingToolpath", "KernelTiltingToolpath"};
    if (isTraceEnabled(TRACE_KERNEL) && state >= 0 && state < 9) {
        traceLogText("%s : KernelUtility::%s\n", caption, names[state]);
    }
}

void dumpKernelPath(const XQPass& pass) {
    if (!isTraceEnabled(TRACE_KERNEL)) {
        return;
    }
    traceLogText("Path size %d\n", static_cast<int32_t>(pass.count));
    for (uint32_t i = 0; i < pass.count; ++i) {
        const XQSegment& segment = pass.segments[i];
        if (const char* name = getSegmentTypeName(segment.type)) {
            traceLogText("%s\n", name);
        }
        traceLogText("X%g Y%g Z%g Xd%g Yd%g Zd%g\n", segment.x, segment.y, segment.z, segment.xd, segment.yd,
                     segment.zd);
    }
}

void dumpPoint2D(std::string caption, const Vector2D& point) {
    traceLogText("%s : %g %g\n", caption, point.x, point.y);
}

void dumpCenter(std::string caption, const Vector2D& center, bool clockwise) {
    traceLogText("%s : %g %g\n", caption, center.x, center.y);
    traceLogText("%s Clockwise ? : %d\n", caption, clockwise ? 1 : 0);
}

namespace {

// Tests no category itself; dumpBoundary2D and dumpBoundary2DList do that before they come here.
void dumpBoundaryBody(const Boundary2D& boundary) {
    traceLogText("Boundary2D ->\n");
    // A signed area of zero is reported as counter-clockwise too.
    traceLogText("Boundary2D -> isCCW    : %d\n", boundary.getSignedArea() >= 0 ? 1 : 0);
    traceLogText("Boundary2D -> isClosed : %d\n", boundary.isClosed(Math::getEpsilon()) ? 1 : 0);
    traceLogText("\n");
    for (const Boundary2D::Entity& entity : boundary.entities) {
        traceLogText("Boundary2D::Entity ->\n");
        if (entity.isLine()) {
            traceLogText("Boundary2D::LINE\n");
            dumpPoint2D("start", entity.start);
            dumpPoint2D("end", entity.end);
        } else if (entity.isArc()) {
            traceLogText("Boundary2D::ARC\n");
            dumpPoint2D("start", entity.start);
            dumpPoint2D("end", entity.end);
            dumpCenter("center", entity.center, entity.clockwise);
        } else {
            // An entity that is neither line nor arc leaves only its heading, without the blank
            // line that ends the others.
            continue;
        }
        traceLogText("\n");
    }
}

}  // namespace

void dumpBoundary2D(std::string caption, const Boundary2D& boundary) {
    if (!isTraceEnabled(TRACE_CHAINS)) {
        return;
    }
    traceLogText("%s size() : %d\n", caption, boundary.getNumberOfEntities());
    traceLogText("\n");
    dumpBoundaryBody(boundary);
}

void dumpBoundary2DList(std::string title, std::string caption, const std::list<Boundary2D>& boundaries,
                        uint32_t category) {
    // The caller's category takes the place of TRACE_CHAINS here, so a list can be switched
    // together with another group of lines.
    if (!isTraceEnabled(category)) {
        return;
    }
    traceLogText("%s\n", title);
    traceLogText("%s size() : %d\n", caption, static_cast<int32_t>(boundaries.size()));
    for (const Boundary2D& boundary : boundaries) {
        traceLogText("\n");
        dumpBoundaryBody(boundary);
    }
}
