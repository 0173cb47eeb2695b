/*
 * Answers questions about a strategy number in two ways: the name functions look it up in one
 * table, the tests decide by switch. Nothing ties the two together, so a new strategy needs a row
 * in the table and a decision in each test. Left out, it gets empty names, and the default
 * branches make it one that needs surfaces and is 3D but is not curve based and supports neither a
 * rest material tool nor tilt.
 */
#include "qor/parameters/Strategy.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/Options.h"

namespace {

// One row per strategy. The key name is a plain string because it must stay the same in every
// language; the four Messages are translated when asked for.
struct StrategyNames {
    Strategy::Type type;
    // Stored defaults are found by this text, so it must stay even where the shown name differs:
    // the ADAPTIVE_CLEARING row keeps "adaptive clearing strategy" beside "Constant Cut".
    const char* keyName;
    Message description;
    Message shortName;
    Message title;
    Message displayName;
};

// The 2D strategies' descriptions are the texts of their display names, so each
// is registered once.
StrategyNames names[] = {
    {Strategy::CONTOUR, "contour strategy", "contour strategy", "Contour", "Contour Strategy",
     "Contour strategy"},
    {Strategy::POCKET, "pocket strategy", "pocket strategy", "Pocket", "Pocket Strategy", "Pocket strategy"},
    {Strategy::HORIZONTAL_CLEARING, "horizontal clearing strategy", "horizontal clearing strategy",
     "Horizontal clearing", "Horizontal Clearing Strategy", "Horizontal clearing strategy"},
    {Strategy::SCALLOP, "scallop strategy", "scallop strategy", "Scallop finishing",
     "Scallop Finishing Strategy", "Scallop strategy"},
    {Strategy::PENCIL, "pencil milling strategy", "pencil milling strategy", "Pencil milling",
     "Pencil Milling Strategy", "Pencil milling strategy"},
    {Strategy::PARALLEL, "parallel finishing strategy", "parallel finishing strategy", "Parallel finishing",
     "Parallel Finishing Strategy", "Parallel finishing strategy"},
    {Strategy::RADIAL, "radial strategy", "radial strategy", "Radial", "Radial Strategy", "Radial strategy"},
    {Strategy::SPIRAL, "spiral strategy", "spiral strategy", "Spiral", "Spiral Strategy", "Spiral strategy"},
    {Strategy::ADAPTIVE_CLEARING, "adaptive clearing strategy", "constant cut strategy", "Constant Cut",
     "Constant Cut Strategy", "Constant Cut strategy"},
    {Strategy::ADAPTIVE_CLEARING_2D, "2d adaptive clearing strategy", "2D adaptive clearing strategy",
     "2D Adaptive clearing", "2D Adaptive Clearing Strategy", "2D adaptive clearing strategy"},
    {Strategy::CONTOUR_2D, "2d contour strategy", "2D contour strategy", "2D Contour", "2D Contour Strategy",
     "2D contour strategy"},
    {Strategy::POCKET_2D, "2d pocket strategy", "2D pocket strategy", "2D Pocket", "2D Pocket Strategy",
     "2D pocket strategy"},
    {Strategy::SWARF, "swarf strategy", "swarf strategy", "Swarf", "Swarf Strategy", "Swarf strategy"},
    {Strategy::FACING, "facing strategy", "facing strategy", "Facing", "Facing Strategy", "Facing strategy"},
    {Strategy::PROJECT, "project strategy", "project strategy", "Project", "Project Strategy",
     "Project strategy"},
    {Strategy::HYBRID, "hybrid strategy", "hybrid strategy", "Hybrid", "Hybrid Strategy", "Hybrid strategy"},
    {Strategy::DRILLING, "drilling strategy", "drilling strategy", "Drilling", "Drilling Strategy",
     "Drilling strategy"},
    {Strategy::PARALLEL_ROUGHING, "parallel roughing strategy", "parallel roughing", "Parallel roughing",
     "Parallel Roughing Strategy", "Parallel roughing strategy"},
    {Strategy::MORPH, "morph strategy", "morph strategy", "Morph", "Morph Strategy", "Morph strategy"},
};

// Searches by number instead of indexing, because the numbers have gaps: FACING is 15 but sits at
// index 13. The pointer leads into the static table and stays valid.
const StrategyNames* findNames(Strategy::Type type) {
    for (const StrategyNames& entry : names) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// The member pointer picks the column, so the four public text functions share one lookup. The
// text is translated on each call and so follows the current locale.
std::u16string translated(Strategy::Type type, Message StrategyNames::*field) {
    const StrategyNames* entry = findNames(type);
    return entry != nullptr ? getMessageText(entry->*field) : std::u16string();
}

}  // namespace

bool Strategy::isCurveBased(Type type) {
    switch (type) {
        case ADAPTIVE_CLEARING_2D:
        case CONTOUR_2D:
        case POCKET_2D:
        case FACING:
        case MORPH:
            return true;
        default:
            return false;
    }
}

// Not the opposite of isCurveBased: SWARF and DRILLING answer false to both.
bool Strategy::requiresSurfaces(Type type) {
    switch (type) {
        case ADAPTIVE_CLEARING_2D:
        case CONTOUR_2D:
        case POCKET_2D:
        case SWARF:
        case FACING:
        case DRILLING:
        case MORPH:
            return false;
        // Unassigned numbers end here too, so true does not prove that the strategy exists: 13 and
        // 24 both give it.
        default:
            return true;
    }
}

// Not the opposite of isCurveBased either: FACING and MORPH are curve based and still answer true
// here.
bool Strategy::is3D(Type type) {
    switch (type) {
        case ADAPTIVE_CLEARING_2D:
        case CONTOUR_2D:
        case POCKET_2D:
            return false;
        default:
            return true;
    }
}

// An allow list: a strategy has no rest tool support until it is named here.
bool Strategy::supportsRestMaterialTool(Type type) {
    switch (type) {
        case CONTOUR:
        case POCKET:
        case HORIZONTAL_CLEARING:
        case SCALLOP:
        case PENCIL:
        case PARALLEL:
        case RADIAL:
        case SPIRAL:
        case ADAPTIVE_CLEARING:
        case PROJECT:
        case HYBRID:
        case PARALLEL_ROUGHING:
            return true;
        default:
            return false;
    }
}

bool Strategy::supportsTilt(Type type) {
    switch (type) {
        case CONTOUR:
        case POCKET:
        case HORIZONTAL_CLEARING:
        case SCALLOP:
        case PENCIL:
        case PARALLEL:
        case RADIAL:
        case SPIRAL:
        case PROJECT:
        case HYBRID:
        case PARALLEL_ROUGHING:
            return true;
        case ADAPTIVE_CLEARING:
            // The preference is read on each call, so the answer for this strategy can change
            // while the program runs and should not be cached.
            return Options::options().getBetaMode();
        default:
            return false;
    }
}

// Gives an empty string, not null, for an unknown number; validate depends on that when it looks
// at the first character.
const char* getStrategyKeyName(Strategy::Type type) {
    const StrategyNames* entry = findNames(type);
    return entry != nullptr ? entry->keyName : "";
}

std::u16string getStrategyDescription(Strategy::Type type) {
    return translated(type, &StrategyNames::description);
}
std::u16string getStrategyShortName(Strategy::Type type) {
    return translated(type, &StrategyNames::shortName);
}
std::u16string getStrategyTitle(Strategy::Type type) { return translated(type, &StrategyNames::title); }
std::u16string getStrategyDisplayName(Strategy::Type type) {
    return translated(type, &StrategyNames::displayName);
}
