/*
 * Turns a machining strategy into a fixed list of direction labels, returned as a span over static
 * arrays, so the caller owns and frees nothing. The page overload reads the strategy and the
 * pencil settings, folds them into one flag and passes both on to the switch.
 */
#include "qor/ui/pages/tables/DirectionItems.h"

#include <atomic>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "base/locale/Message.h"
#include "qor/ui/pages/engine/PageEngine.h"

namespace directionitems {
namespace {

const Message ALL[] = {"One way",      "Other way",  "Both ways",
                       "Down milling", "Up milling", "Conventional milling",
                       "Climb milling"};
const Message FIVE_WAYS[] = {"One way", "Other way", "Both ways", "Down milling", "Up milling"};
const Message MILLING_BOTH_WAYS[] = {"Conventional milling", "Climb milling", "Both ways"};
const Message MILLING[] = {"Conventional milling", "Climb milling"};
const Message ONE_WAY[] = {"One way"};
// Order matters here as positions are stored: position 1 is "Down milling" in this list but "Other
// way" in FIVE_WAYS.
const Message ONE_WAY_DOWN_UP[] = {"One way", "Down milling", "Up milling"};
const Message CLIMB[] = {"Climb milling"};

// Shared by all calls, hence atomic: calls from different threads may reach the report together.
std::atomic<bool> unhandledReported{false};

}  // namespace
}  // namespace directionitems

std::span<const Message> directionItems(Strategy::Type strategy, bool seedOnly) {
    using namespace directionitems;
    switch (strategy) {
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
            return FIVE_WAYS;
        case Strategy::CONTOUR:
        case Strategy::POCKET:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::ADAPTIVE_CLEARING_2D:
            return MILLING_BOTH_WAYS;
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::POCKET_2D:
            return MILLING;
        case Strategy::SCALLOP:
            return ONE_WAY;
        case Strategy::PENCIL:
            // The two arrays have different lengths, 3 and 5, so each is converted to a span to
            // give the conditional one type.
            return seedOnly ? std::span<const Message>(ONE_WAY_DOWN_UP) : std::span<const Message>(FIVE_WAYS);
        case Strategy::CONTOUR_2D:
            return CLIMB;
        default:
            reportOnce(unhandledReported, u"Unhandled strategy.", QOR_SOURCE_LOCATION());
            return {};
    }
}

std::span<const Message> directionItems(const PageEngine& page) {
    const Strategy::Type strategy = page.strategy();
    // Pencil offsets that follow no more than the seed cut one way, or down or up.
    const bool seedOnly = strategy == Strategy::PENCIL && page.flag(ParameterID::LEGACY_BOOL_26) &&
                          page.integer(ParameterID::STEPOVER_NUMBER_OF_STEPOVERS) <= 0;
    // The flag can be true only for pencil milling, the one case that reads it.
    return directionItems(strategy, seedOnly);
}

// Holds the seven distinct labels of the lists above; a label new to one of them must be added
// here too.
std::span<const Message> allDirectionItems() { return directionitems::ALL; }
