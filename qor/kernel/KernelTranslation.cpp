/*
 * Turns the add-in's enumeration values into the kernel's codes. Apart from one plain range check,
 * the functions hold a small table whose row number is the incoming value and pass it to
 * translate, which checks the range, traces the row's text if it has one and returns its code. No
 * state is kept between calls, so they can be called in any order.
 */
#include "qor/kernel/KernelTranslation.h"

#include <span>

#include "qor/kernel/TraceLog.h"

namespace {

// The row's position is the key, so inserting or moving a row changes the meaning of the rows
// after it.
struct Entry {
    int32_t value;
    const char* trace;  // null for none
};

// The entry of `code` in a table indexed from 0, or `fallback` without a trace.
int32_t translate(std::span<const Entry> table, int32_t code, int32_t fallback) {
    // The sign is tested before the cast, so size_t only ever sees 0 or more. A table of six rows
    // answers 0 to 5; 6 and -1 both get the fallback, without a trace line.
    if (code < 0 || static_cast<size_t>(code) >= table.size()) {
        return fallback;
    }
    const Entry& entry = table[static_cast<size_t>(code)];
    if (entry.trace != nullptr) {
        // The text goes in as an argument and not as the format, so a percent sign in it would be
        // printed as it stands.
        traceLog(TRACE_KERNEL, "%s", entry.trace);
    }
    return entry.value;
}

}  // namespace

int32_t GetXQRampType(int32_t style) {
    static const Entry table[] = {
        {1, "XQ_RampType::XQ_RAMP_TYPE_PROFILE\n"},   {4, "XQ_RampType::XQ_RAMP_TYPE_HELIX\n"},
        {8, "XQ_RampType::XQ_RAMP_TYPE_ZIGZAG\n"},    {16, "XQ_RampType::XQ_RAMP_TYPE_PLUNGE\n"},
        {64, "XQ_RampType::XQ_RAMP_TYPE_PREDRILL\n"}, {2, "XQ_RampType::XQ_RAMP_TYPE_SMOOTHPROFILE\n"}};
    return translate(table, style, 16);
}

int32_t GetXQMillingType(int32_t direction) {
    // The last two rows return the same 0 as the fallback and are there for their trace line; a
    // direction of 5 gives 0 silently.
    static const Entry table[] = {{1, "XQ_MillingDirection = XQ_MILLING_TYPE_CONVENTIONAL\n"},
                                  {0, "XQ_MillingDirection = XQ_MILLING_TYPE_CLIMB\n"},
                                  {2, "XQ_MillingDirection = XQ_MILLING_TYPE_BOTH_WAYS\n"},
                                  {0, "QorLinking.DOWN_MILLING not supported\n"},
                                  {0, "QorLinking.UP_MILLING not supported\n"}};
    return translate(table, direction, 0);
}

int32_t GetXQFacingType(int32_t mode, bool climb) {
    // Not static, unlike the other tables: two rows depend on climb, and a static table would keep
    // the values of the first call.
    const Entry table[] = {{climb ? 0 : 1, "XQ_MillingDirection = XQ_FACE_ONE_WAY\n"},
                           {2, "XQ_MillingDirection = XQ_FACE_ZIG_ZAG\n"},
                           {3, "XQ_MillingDirection = XQ_FACE_ONE_PATH\n"},
                           {climb ? 4 : 5, "XQ_MillingDirection = XQ_FACE_CONSTANT_ENGAGEMENT\n"}};
    return translate(table, mode, 0);
}

int32_t GetHolderCheckType(int32_t mode) {
    // Not a plain copy of the mode: 1 gives 2, 2 gives 3 and 3 gives 1, while 4 to 6 keep their
    // number.
    static const Entry table[] = {{0, nullptr}, {2, nullptr}, {3, nullptr}, {1, nullptr},
                                  {4, nullptr}, {5, nullptr}, {6, nullptr}};
    return translate(table, mode, 0);
}

int32_t GetXQSwarfCuttingMode(int32_t mode) {
    // Modes 2, 3, 5 and 6 change their number, to 3, 5, 6 and 2; the others listed keep theirs.
    static const Entry table[] = {{0, nullptr}, {1, nullptr}, {3, nullptr}, {5, nullptr},
                                  {4, nullptr}, {6, nullptr}, {2, nullptr}, {7, nullptr}};
    return translate(table, mode, 0);
}

int32_t GetXQMorphCuttingMode(int32_t mode) {
    // Modes 1, 2 and 3 become 3, 1 and 2.
    static const Entry table[] = {{0, nullptr}, {3, nullptr}, {1, nullptr}, {2, nullptr}};
    return translate(table, mode, 0);
}

int32_t GetXQRetractType(int32_t policy) {
    static const Entry table[] = {{2, "XQ_RetractType::XQ_RETRACT_TYPE_SHORTEST\n"},
                                  {1, "XQ_RetractType::XQ_RETRACT_TYPE_MINIMUM\n"},
                                  {0, "XQ_RetractType::XQ_RETRACT_TYPE_FULL\n"}};
    return translate(table, policy, 0);
}

int32_t GetXQSlopeCuttingMode(int32_t mode) {
    // Row 0 repeats the fallback of 2, because the table has to start at 0 for modes 1 to 4 to
    // find their rows.
    static const Entry table[] = {{2, nullptr}, {1, nullptr}, {1, nullptr}, {0, nullptr}, {0, nullptr}};
    return translate(table, mode, 2);
}

int32_t mapCodeOneTwo(int32_t code) {
    static const Entry table[] = {{0, nullptr}, {1, nullptr}, {6, nullptr}};
    return translate(table, code, 0);
}

// Values outside the range become 0 and not the nearest bound: 7 gives 0, not 6.
int32_t clampCodeOneToSix(int32_t code) { return code >= 1 && code <= 6 ? code : 0; }
