/*
 * Maps a numeric tool kind to its display name through a table indexed by the kind, with the first
 * entry standing in for numbers outside it.
 */
#include "qor/tools/ToolTypeText.h"

#include <iterator>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

constexpr Message UNSPECIFIED("unspecified");
constexpr Message DRILL("drill");
constexpr Message CENTER_DRILL("center drill");
constexpr Message SPOT_DRILL("spot drill");
constexpr Message BLOCK_DRILL("block drill");
constexpr Message FLAT_END_MILL("flat end mill");
constexpr Message SPHERICAL_END_MILL("spherical end mill");
constexpr Message BULL_NOSE_END_MILL("bull nose end mill");
constexpr Message CHAMFER_MILL("chamfer mill");
constexpr Message FACE_MILL("face mill");
constexpr Message SLOT_MILL("slot mill");
constexpr Message RADIUS_MILL("radius mill");
constexpr Message DOVETAIL_MILL("dovetail mill");
constexpr Message TAPERED_MILL("tapered mill");
constexpr Message LOLLIPOP_MILL("lollipop mill");
constexpr Message TAP_RIGHT_HAND("tap right hand");
constexpr Message TAP_LEFT_HAND("tap left hand");
constexpr Message REAMER("reamer");
constexpr Message BORING_BAR("boring bar");
constexpr Message COUNTER_BORE("counter bore");
constexpr Message COUNTER_SINK("counter sink");

// The position is the kind number: 0 is unspecified, 5 the flat end mill, 20 the counter sink.
// Reordering entries would rename existing tools, so a new kind belongs at the end.
constexpr const Message* TYPE_NAMES[] = {
    &UNSPECIFIED,   &DRILL,         &CENTER_DRILL,       &SPOT_DRILL,
    &BLOCK_DRILL,   &FLAT_END_MILL, &SPHERICAL_END_MILL, &BULL_NOSE_END_MILL,
    &CHAMFER_MILL,  &FACE_MILL,     &SLOT_MILL,          &RADIUS_MILL,
    &DOVETAIL_MILL, &TAPERED_MILL,  &LOLLIPOP_MILL,      &TAP_RIGHT_HAND,
    &TAP_LEFT_HAND, &REAMER,        &BORING_BAR,         &COUNTER_BORE,
    &COUNTER_SINK,
};

}  // namespace

std::u16string toolTypeText(int32_t type) {
    // Taken from the table, so an added entry widens the accepted range by itself.
    constexpr auto count = static_cast<int32_t>(std::size(TYPE_NAMES));
    // The range is checked before the table is read, so -1 and the custom profile code 33 both
    // select entry 0.
    return getMessageText(*TYPE_NAMES[type >= 0 && type < count ? type : 0]);
}
