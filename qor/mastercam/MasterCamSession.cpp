// The host's session and user interface seen from the add-in: status bar,
// prompt, events, picks and selection, the host's window, version and part
// file, the NCI file and the tool table's free slots.

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "geometry/BoundingBox3D.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/NCIException.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Modules.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/ToolManager.h"

using mastercam::nci_bin;

namespace {

// Filled by getVersionString with major, minor and release in that order, so 24, 0 and 5 read
// "24.0 release 5".
Message versionText{"%1.%2 release %3"};

// Converts bits by a table of (from bit, to bit) pairs; bits not listed are dropped.
int32_t convertBits(int32_t bits, std::initializer_list<std::pair<int, int>> table) {
    int32_t converted = 0;
    for (const auto& [from, to] : table) {
        if ((bits & (1 << from)) != 0) {
            converted |= 1 << to;
        }
    }
    return converted;
}

// A zeroed NCI record of a code for an operation.
std::unique_ptr<nci_bin> nciRecord(int16_t code, uint32_t id) {
    auto record = std::make_unique<nci_bin>();
    // Zeroes every byte, padding included, so a record carries nothing but what is set after this
    // point; the text writers below rely on it for the zeros after their text.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(nci_bin));
    record->code = code;
    record->op_idn = static_cast<int32_t>(id);
    return record;
}

bool sendNci(uint32_t id, int16_t action, nci_bin* record) {
    // Starts as false, so a call that never sets the flag counts as refused.
    bool ok = false;
    mastercam::nci_manager(static_cast<int32_t>(id), action, record, nullptr, &ok);
    return ok;
}

// The host's C runtime fseek, found by name each time it is needed.
mastercam::FseekFunction findFseek() {
    // A file object belongs to the C runtime that opened it, so the add-in's own fseek must not be
    // used on the host's file. Callers test the result for null.
    return reinterpret_cast<mastercam::FseekFunction>(mastercam::findSymbol(u"msvcr100.dll", "fseek"));
}

// Positions the host's NCI file at the first record of an operation's NCI
// when the table holds the operation and the host has its file object.
void seekToOperationStart(uint32_t id) {
    mastercam::Operation operation(id);
    mastercam::SysFile* file = mastercam::pNciBinFileClass();
    mastercam::FseekFunction seek = findFseek();
    if (operation.isEmpty() || file == nullptr || seek == nullptr) {
        return;
    }
    // Origin 0 counts from the beginning of the file: an operation whose NCI start is 1000 puts
    // the file at 1028.
    seek(file, static_cast<long>(operation.getNciStart()) + 28, 0);
}

// A record written for an operation; the host's refusal is thrown.
void writeNciRecord(const mastercam::Operation& operation, nci_bin* record) {
    if (!sendNci(operation.getId(), mastercam::NCI_APPEND, record)) {
        throw mastercam::NCIException();
    }
}

}  // namespace

int32_t MasterCam::toHostKindMask(int32_t mask) {
    // Kinds 0 to 3 keep their bit and the others move: a mask of 0x50 (bits 4 and 6) becomes
    // 0x10080 (bits 7 and 16).
    return convertBits(mask, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 7}, {5, 8}, {6, 16}});
}

int32_t MasterCam::toHostSelectionState(int32_t state) {
    // For example, state 6 (bits 1 and 2) becomes 0x44 (bits 2 and 6).
    return convertBits(state, {{0, 0}, {1, 2}, {2, 6}, {3, 7}});
}

void MasterCam::setStatusBar(const std::u16string& text) { mastercam::UpdateStatusBarText(text.c_str()); }

void MasterCam::clearStatusBar() { mastercam::UpdateStatusBarText(u""); }

void MasterCam::setPrompt(const std::u16string& text) {
    // Old text goes first, so a new prompt replaces the last one instead of following it.
    mastercam::cleartextall();
    mastercam::write_str(text.c_str());
}

void MasterCam::clearPrompt() { setPrompt(u""); }

// Only the first line may go through setPrompt: it clears all text, so using it for the second
// line would wipe the first.
void MasterCam::setPrompt2(const std::u16string& first, const std::u16string& second) {
    setPrompt(first);
    mastercam::write_nl();
    mastercam::write_str(second.c_str());
}

// The event received is dropped, so a caller learns nothing of what it was.
void MasterCam::getEvent(const std::u16string& prompt) {
    mastercam::MCEvent event;
    mastercam::get_event(prompt.c_str(), &event, 0, 1, 1);
}

MasterCam::PickedPoint MasterCam::pickPoint() {
    double point[3] = {0, 0, 0};
    PickedPoint picked;
    // The point is copied and marked valid only when the host reports a pick; measureDistance
    // stops on that flag.
    if (mastercam::point_proc(u"*", point)) {
        picked.point = Vector3D(point[0], point[1], point[2]);
        picked.valid = true;
    }
    return picked;
}

// Two picks in a row, with the straight distance in space between them: (0, 0, 0) and (3, 4, 0)
// give 5. If either pick fails, a default answer is returned and a first point already picked is
// discarded.
MasterCam::MeasuredDistance MasterCam::measureDistance() {
    PickedPoint first = pickPoint();
    if (!first.valid) {
        return MeasuredDistance();
    }
    PickedPoint second = pickPoint();
    if (!second.valid) {
        return MeasuredDistance();
    }
    return MeasuredDistance{(second.point - first.point).getLength(), true};
}

// Returns 0 when the host's selection succeeds and 2 when it does not. An empty prompt is passed
// as "*", the same text the other picks here use.
int MasterCam::selectEntities(int32_t kindMask, const std::u16string& prompt) {
    const char16_t* shown = prompt.empty() ? u"*" : prompt.c_str();
    return mastercam::select_ents(shown, toHostKindMask(kindMask), 1) ? 0 : 2;
}

mastercam::DB_LIST_ENT* MasterCam::selectEntity(int32_t kindMask) {
    // The array has one slot and the last argument of the call limits the host to one entity; the
    // two must change together.
    mastercam::DB_LIST_ENT* selected[1] = {nullptr};
    int count = mastercam::SelectEnts(u"*", toHostKindMask(kindMask), 1, selected, 1);
    return count > 0 ? selected[0] : nullptr;
}

// All four states and the kind mask are given in the add-in's bits and translated here, so callers
// must not pass host bits.
void MasterCam::setSelectionBits(int32_t setA, int32_t clearA, int32_t setB, int32_t clearB,
                                 int32_t kindMask) {
    mastercam::set_clr_sel_bits(toHostSelectionState(setA), toHostSelectionState(clearA),
                                toHostSelectionState(setB), toHostSelectionState(clearB),
                                toHostKindMask(kindMask), false, false);
}

// These values are already host bits: 4 is what toHostSelectionState makes of state 2. The kind
// mask of -1 has every bit set, which toHostKindMask could not produce because it drops unlisted
// bits.
void MasterCam::clearSelectionBits() { mastercam::set_clr_sel_bits(0, 4, 0, 4, -1, false, false); }

// Joins the boxes stored in the records of live surfaces and solids that carry all the asked state
// bits. When none match, the answer is still valid but holds a default box, so valid does not mean
// that something was selected.
MasterCam::SelectionBox MasterCam::getBoundingBoxOfSelection(int32_t state) {
    // A state of 0 gives no bits, and the test below then accepts every entity.
    const int32_t bits = toHostSelectionState(state);
    mastercam::EntityIterator entities(mastercam::ENT_LIVE, mastercam::SURF_ID | mastercam::SOLID_ID);
    SelectionBox answer;
    answer.valid = true;
    bool any = false;
    for (const mastercam::ent* record = entities.next(); record != nullptr; record = entities.next()) {
        size_t offset = 0;
        if (record->id == mastercam::SURF_ID) {
            offset = mastercam::SURF_BOX_OFFSET;
        } else if (record->id == mastercam::SOLID_ID) {
            offset = mastercam::SOLID_BOX_OFFSET;
        } else {
            // One record of another kind voids the whole answer, even after boxes have been
            // gathered, because the place of its box is not known.
            return SelectionBox{BoundingBox3D(), false};
        }
        // Every asked bit must be set: with bits 0x44, an entity whose sel is 0x04 is passed over.
        if ((record->sel & bits) != bits) {
            continue;
        }
        double corners[6];
        // The box lies at a byte offset in raw record data, so it is copied out rather than read
        // through a double pointer, which would need proper alignment and type.
        std::memcpy(corners, record->data + offset, sizeof corners);
        for (const Vector3D& corner :
             {Vector3D(corners[0], corners[1], corners[2]), Vector3D(corners[3], corners[4], corners[5])}) {
            // The first corner starts the box; extending the default box instead would let its
            // initial contents influence the result.
            if (!any) {
                answer.box = BoundingBox3D(corner);
                any = true;
            } else {
                answer.box.extend(corner);
            }
        }
    }
    return answer;
}

void MasterCam::repaintGraphics() { mastercam::repaint_graphics(); }

std::pair<double, double> MasterCam::getScreenUnitSize() {
    double u = 0;
    double v = 0;
    mastercam::scrn_to_uu(1, 1, &u, &v);
    // Sizes are wanted, not directions, so the sign that a reversed axis would give is removed.
    return {std::fabs(u), std::fabs(v)};
}

void MasterCam::drawArc(const Vector3D& start, const Vector3D& middle, const Vector3D& end,
                        const std::array<double, 3>& values, int32_t colour) {
    mastercam::arc_3d arc{};
    // The order matters: values[i] is stored beside points[i], so the three values belong to
    // start, middle and end.
    const Vector3D* points[] = {&start, &middle, &end};
    for (int i = 0; i < 3; ++i) {
        arc.points[i][0] = points[i]->x;
        arc.points[i][1] = points[i]->y;
        arc.points[i][2] = points[i]->z;
        arc.values[i] = values[static_cast<size_t>(i)];
    }
    arc.flag = 1;
    mastercam::drw_3d_arc(&arc, colour, 0);
}

void MasterCam::drawLine(const Vector3D& start, const Vector3D& end, int32_t colour) {
    const double a[3] = {start.x, start.y, start.z};
    const double b[3] = {end.x, end.y, end.z};
    mastercam::drw_3d_line(a, b, colour);
}

void MasterCam::drawPlane(const Vector3D& first, const Vector3D& second) {
    const double a[3] = {first.x, first.y, first.z};
    const double b[3] = {second.x, second.y, second.z};
    mastercam::draw_plane(a, b);
}

void MasterCam::drawPoint(const Vector3D& point, int32_t colour) {
    const double p[3] = {point.x, point.y, point.z};
    mastercam::draw_3d_point(p, colour);
}

mastercam::CWnd* MasterCam::getMainWindow() { return mastercam::get_MainFrame(); }

platform::ui::WindowHandle MasterCam::getMainWindowHandle() {
    const mastercam::CWnd* window = getMainWindow();
    return window != nullptr ? window->m_hWnd : nullptr;
}

void MasterCam::enableMainWindow(bool enable) {
    if (mastercam::CWnd* window = getMainWindow()) {
        window->EnableWindow(enable);
    }
}

bool MasterCam::isMainWindowEnabled() {
    const mastercam::CWnd* window = getMainWindow();
    // Without a main window the answer is true, while enableMainWindow and postToMainWindow then
    // do nothing.
    return window == nullptr || window->IsWindowEnabled();
}

void MasterCam::postToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (mastercam::CWnd* window = getMainWindow()) {
        // Posting returns before the message is handled, so anything wParam or lParam points to
        // must outlive this call.
        window->PostMessage(message, wParam, lParam);
    }
}

std::u16string MasterCam::getGeometryFileName() {
    const char16_t* name = mastercam::geo_filename();
    // A null name becomes an empty string, since building a string from null is undefined.
    return name != nullptr ? std::u16string(name) : std::u16string();
}

int MasterCam::getMajorVersion() { return mastercam::current_version().major; }

int MasterCam::getMinorVersion() { return mastercam::current_version().minor; }

std::u16string MasterCam::getVersionString() {
    // Read once, so the three numbers come from the same answer of the host.
    mastercam::version_header version = mastercam::current_version();
    return formatMessage(versionText, static_cast<uint32_t>(version.major),
                         static_cast<uint32_t>(version.minor), static_cast<uint32_t>(version.release));
}

int MasterCam::getTargetVersion() { return 2022; }

bool MasterCam::isPostMode() { return mastercam::post_mode() == 1; }

bool MasterCam::isStopRequested() { return false; }

void* MasterCam::getThisModule() { return ::getThisModule(); }

bool MasterCam::Operation::hasNCI(uint32_t id) {
    // Id 0 stands for no operation and is answered without asking the host; clearToolpath and
    // sendNciAction treat it the same way.
    if (id == 0) {
        return false;
    }
    mastercam::CBnciReadWrite reader;
    return reader.ReadSection(static_cast<int32_t>(id), true, 0) > 0;
}

int64_t MasterCam::getNciFilePosition() {
    mastercam::SysFile* file = mastercam::pNciBinFileClass();
    // 0 is also the answer when the host has no file object, so it cannot be told apart from the
    // start of the file.
    return file != nullptr ? file->GetPosition64() : 0;
}

void MasterCam::seekNci(int64_t position) {
    // Looked up once and kept for later calls.
    static const mastercam::FseekFunction seek = findFseek();
    mastercam::SysFile* file = mastercam::pNciBinFileClass();
    if (seek != nullptr && file != nullptr) {
        seek(file, static_cast<long>(position), 0);
    }
}

void MasterCam::seekToOperationNci(uint32_t id) { seekToOperationStart(id); }

void MasterCam::clearToolpath(uint32_t id) {
    if (id == 0) {
        return;
    }
    // The file must stand at the operation's start before the clearing record is sent. A refusal
    // by the host is not reported here, unlike in the write methods below.
    seekToOperationStart(id);
    std::unique_ptr<nci_bin> record = nciRecord(mastercam::NCI_CLEAR, id);
    sendNci(id, mastercam::NCI_START, record.get());
}

void MasterCam::writeNciComment(const mastercam::Operation& operation, const std::u16string& text) {
    if (operation.isEmpty()) {
        return;
    }
    std::unique_ptr<nci_bin> record = nciRecord(mastercam::NCI_COMMENT, operation.getId());
    // Counts UTF-16 units, not characters; longer text is cut without notice.
    size_t length = std::min<size_t>(text.size(), 3167);
    // Checked only when text was cut. If unit 3166, the last one kept, is a high surrogate, its
    // partner is lost, so 3166 units are copied instead of 3167.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) {
        --length;  // never half a surrogate pair
    }
    std::copy_n(text.begin(), length, record->comment);
    writeNciRecord(operation, record.get());
}

void MasterCam::writeNciParameter(const mastercam::Operation& operation, int32_t number,
                                  const std::string& text) {
    if (operation.isEmpty()) {
        return;
    }
    std::unique_ptr<nci_bin> record = nciRecord(mastercam::NCI_PARAMETER, operation.getId());
    // The record holds the number less 10000, so parameter 10005 is stored as 5.
    record->parameter.number = number - 10000;
    // One byte is held back so that the zeroed record still ends the text with a zero.
    size_t length = std::min<size_t>(text.size(), sizeof record->parameter.text - 1);
    // text[length] is the first byte dropped; while it is a UTF-8 continuation byte, the cut falls
    // inside a character. With a character in bytes 99 to 101 and a cut at 100, the length steps
    // back to 99 and the whole character is left out.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;  // never part of a character
    }
    std::copy_n(text.begin(), length, record->parameter.text);
    writeNciRecord(operation, record.get());
}

bool MasterCam::sendNciAction(uint32_t id, int16_t action) {
    if (id == 0) {
        return false;
    }
    std::unique_ptr<nci_bin> record = nciRecord(0, id);
    return sendNci(id, action, record.get());
}

// Returns the lowest slot from 1 up that neither the tool table nor the caller's list uses, or 0
// when there is none. Slots 1, 2 and 4 in the table and 3 in the list give 5. Duplicates between
// the two do no harm, as both go into one set.
int32_t MasterCam::findFreeToolSlot(const mastercam::TlMgr& tools, std::vector<int32_t> usedSlots) {
    std::vector<int32_t> taken = tools.GetToolSlots();
    std::set<int32_t> used(taken.begin(), taken.end());
    used.insert(usedSlots.begin(), usedSlots.end());
    // Stopping short of INT32_MAX keeps the increment from overflowing.
    for (int32_t slot = 1; slot < INT32_MAX; ++slot) {
        if (used.count(slot) == 0) {
            return slot;
        }
    }
    return 0;
}
