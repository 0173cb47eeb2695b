/*
 * Maps the numeric type of a chain to the words and type-list entries shown for it, with the
 * wording depending on the strategy and on whether it is a point chain. The lookups return
 * pointers to constant messages, and their text is fetched on each call, so nothing translated is
 * kept here. The silhouette's own numbers first go through one table into list values and then
 * share the words of the chains. The functions hold no changing state and need no order of calls.
 */
#include "qor/ui/pages/common/ChainTypes.h"

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace chaintypes {

namespace {

const Message CHAIN_INVALID = "Invalid";
const Message CHAIN_MACHINING = "Machining";
const Message CHAIN_STOCK = "Stock";
const Message CHAIN_SYNC = "Sync";
const Message CHAIN_CONTACT = "Contact";
const Message CHAIN_CURVE = "Curve";
const Message CHAIN_TOP_GUIDE = "Top Guide";
const Message CHAIN_BOTTOM_GUIDE = "Bottom Guide";
const Message CHAIN_TILT = "Tilt";
const Message POINTS_ENTRY = "Entry";
const Message POINTS_DRILL = "Drill";
const Message POINTS_PREDRILLED = "Predrilled";
const Message POINTS_CENTER = "Center";
const Message POINTS_HOME = "Home";
const Message POINTS_Z_LEVEL = "Z-Level";
const Message LIST_PREDRILL = "Predrill";
const Message LIST_TOP_CURVE = "Top Curve";
const Message LIST_BOTTOM_CURVE = "Bottom Curve";
const Message LABEL_CLOSED = "Closed";
const Message LABEL_OPEN = "Open";
const Message LABEL_SILHOUETTE = "Silhouette";
// The words after a rename are messages of their own, so a translation can word them apart from
// the capitalised labels.
const Message RENAMED_ENTRY = "entry";
const Message RENAMED_DRILL = "drill";
const Message RENAMED_PREDRILLED = "predrilled";
const Message RENAMED_CENTER = "center";
const Message RENAMED_SYNC = "sync";
const Message RENAMED_HOME = "home";
const Message RENAMED_Z_LEVEL = "z-level";
const Message RENAMED_ONE_ENTITY = "1 entity";
const Message RENAMED_ENTITIES = "%1 entities";
const Message RENAMED_CLOSED = "closed";
const Message RENAMED_STOCK = "stock";

// The silhouette's numbers and the list values they stand for.
constexpr std::pair<int32_t, int32_t> SILHOUETTE_VALUES[] = {{1, STOCK}, {2, CONTACT}, {3, CURVE}, {6, TILT}};

// Null stands for a type without a word and becomes an empty text, so the lookups below need no
// placeholder message.
std::u16string text(const Message* message) { return message != nullptr ? getMessageText(*message) : u""; }

// CENTER, SYNC_POINTS, HOME and Z_LEVEL end in the default with null, since they are roles of
// point chains and get their words from pointWords.
const Message* chainCategoryMessage(int32_t type) {
    switch (type) {
        case INVALID:
            return &CHAIN_INVALID;
        case MACHINING:
            return &CHAIN_MACHINING;
        case STOCK:
            return &CHAIN_STOCK;
        case SYNC:
            return &CHAIN_SYNC;
        case CONTACT:
            return &CHAIN_CONTACT;
        case CURVE:
            return &CHAIN_CURVE;
        case TOP_GUIDE:
            return &CHAIN_TOP_GUIDE;
        case BOTTOM_GUIDE:
            return &CHAIN_BOTTOM_GUIDE;
        case TILT:
            return &CHAIN_TILT;
        default:
            return nullptr;
    }
}

// The point chain's words: the label's and the lower-case one of a rename.
std::pair<const Message*, const Message*> pointWords(int32_t type, Strategy::Type strategy) {
    // Both words come from one place so that the label and the rename label agree on the role.
    // Types of curve chains, such as CONTACT or TILT, give two nulls and so two empty texts.
    switch (type) {
        case MACHINING:
            return {&POINTS_ENTRY, &RENAMED_ENTRY};
        case STOCK:
            // STOCK is the one type here whose words depend on the strategy: the points to drill
            // when drilling, and holes already drilled otherwise.
            return strategy == Strategy::DRILLING ? std::pair(&POINTS_DRILL, &RENAMED_DRILL)
                                                  : std::pair(&POINTS_PREDRILLED, &RENAMED_PREDRILLED);
        case CENTER:
            return {&POINTS_CENTER, &RENAMED_CENTER};
        case SYNC_POINTS:
            return {&CHAIN_SYNC, &RENAMED_SYNC};
        case HOME:
            return {&POINTS_HOME, &RENAMED_HOME};
        case Z_LEVEL:
            return {&POINTS_Z_LEVEL, &RENAMED_Z_LEVEL};
        default:
            return {nullptr, nullptr};
    }
}

bool isOneOf(Strategy::Type strategy, std::initializer_list<Strategy::Type> set) {
    for (Strategy::Type member : set) {
        if (member == strategy) {
            return true;
        }
    }
    return false;
}

// This set and the two below feed both the silhouette's list and the chains' list, so adding a
// strategy here changes both.
bool offersCurves(Strategy::Type s) {
    return isOneOf(s, {Strategy::SCALLOP, Strategy::PROJECT, Strategy::MORPH});
}

// POCKET_2D is not in this set and so gets no Stock entry, although its point chains are offered
// Predrill.
bool isRoughing(Strategy::Type s) {
    return isOneOf(s, {Strategy::POCKET, Strategy::HORIZONTAL_CLEARING, Strategy::ADAPTIVE_CLEARING,
                       Strategy::ADAPTIVE_CLEARING_2D, Strategy::PARALLEL_ROUGHING});
}

// SCALLOP and PROJECT are also in offersCurves, so their lists hold both Curve and Contact; MORPH
// is in that set alone.
bool isFinishingWithContact(Strategy::Type s) {
    return isOneOf(s, {Strategy::CONTOUR, Strategy::SCALLOP, Strategy::PENCIL, Strategy::PARALLEL,
                       Strategy::RADIAL, Strategy::SPIRAL, Strategy::PROJECT, Strategy::HYBRID});
}

}  // namespace

// Machining has no row in the table: the 0 returned when nothing matches is its silhouette number.
// TILT (11) gives 6, MACHINING (1) gives 0, and so does a value the silhouette does not know, such
// as HOME.
int32_t silhouetteTypeOfListValue(int32_t value) {
    for (const auto& [silhouette, listValue] : SILHOUETTE_VALUES) {
        if (listValue == value) {
            return silhouette;
        }
    }
    return 0;
}

// The way back: 6 gives TILT, while 0 and numbers without a row, such as 4 or 5, give MACHINING. A
// number without a row therefore does not survive the round trip: 4 becomes 1, and 1 becomes 0.
int32_t listValueOfSilhouetteType(int32_t silhouetteType) {
    for (const auto& [silhouette, listValue] : SILHOUETTE_VALUES) {
        if (silhouette == silhouetteType) {
            return listValue;
        }
    }
    return MACHINING;
}

std::u16string chainCategory(int32_t type) { return text(chainCategoryMessage(type)); }

std::u16string pointChainCategory(int32_t type, Strategy::Type strategy) {
    return text(pointWords(type, strategy).first);
}

// Expects the silhouette's own number, not a list value: 2 is "Contact" here, but "Stock" in
// chainCategory.
std::u16string silhouetteCategory(int32_t silhouetteType) {
    return chainCategory(listValueOfSilhouetteType(silhouetteType));
}

std::u16string chainLabel(const std::u16string& name, bool point, bool closed, int32_t type,
                          Strategy::Type strategy) {
    // A point chain has no open or closed state to show, so `closed` is ignored for it.
    if (point) {
        return name + u" (" + pointChainCategory(type, strategy) + u")";
    }
    return name + u" (" + chainCategory(type) + u" - " + getMessageText(closed ? LABEL_CLOSED : LABEL_OPEN) +
           u")";
}

std::u16string renamedChainLabel(const std::u16string& name, bool point, bool closed, int32_t type,
                                 int32_t entityCount, Strategy::Type strategy) {
    std::u16string words;
    if (point) {
        words = text(pointWords(type, strategy).second);
    } else {
        // One entity has its own message because its noun differs from the plural; 0 takes the
        // plural form, "0 entities".
        words = entityCount == 1 ? getMessageText(RENAMED_ONE_ENTITY)
                                 : format(getMessageText(RENAMED_ENTITIES), entityCount);
        if (closed) {
            words += u" - " + getMessageText(RENAMED_CLOSED);
        }
        // Unlike chainLabel, this names no type but STOCK, and says nothing about an open chain:
        // an open machining chain of one entity reads "Chain 2 (1 entity)".
        if (type == STOCK) {
            words += u" - " + getMessageText(RENAMED_STOCK);
        }
    }
    return name + u" (" + words + u")";
}

std::u16string silhouetteText() { return getMessageText(LABEL_SILHOUETTE); }

std::u16string silhouetteLabel(int32_t silhouetteType) {
    return silhouetteText() + u" (" + silhouetteCategory(silhouetteType) + u")";
}

// The values are list values and must pass through silhouetteTypeOfListValue before they are
// stored as a silhouette type. Each one offered here is either in its table or MACHINING, so none
// is lost on the way. MORPH gets Curve but no Machining; SCALLOP gets Curve, Machining and
// Contact, besides Tilt where supported.
TypeItems silhouetteTypeItems(Strategy::Type strategy) {
    TypeItems items;
    if (Strategy::supportsTilt(strategy)) {
        items.emplace_back(TILT, getMessageText(CHAIN_TILT));
    }
    if (offersCurves(strategy)) {
        items.emplace_back(CURVE, getMessageText(CHAIN_CURVE));
    }
    if (strategy != Strategy::MORPH) {
        items.emplace_back(MACHINING, getMessageText(CHAIN_MACHINING));
    }
    if (isRoughing(strategy)) {
        items.emplace_back(STOCK, getMessageText(CHAIN_STOCK));
    }
    if (isFinishingWithContact(strategy)) {
        items.emplace_back(CONTACT, getMessageText(CHAIN_CONTACT));
    }
    return items;
}

TypeItems chainTypeItems(Strategy::Type strategy, bool point) {
    TypeItems items;
    // Point chains reuse the numbers of curve chains with other words, so their list is built
    // apart and returned before the curve entries are reached.
    if (point) {
        if (isOneOf(strategy, {Strategy::SCALLOP, Strategy::RADIAL, Strategy::SPIRAL})) {
            items.emplace_back(CENTER, getMessageText(POINTS_CENTER));
        }
        items.emplace_back(MACHINING, getMessageText(POINTS_ENTRY));
        if (strategy == Strategy::DRILLING) {
            // Drill and Predrill share the value STOCK, so the branches exclude each other and the
            // list never holds that value twice.
            items.emplace_back(STOCK, getMessageText(POINTS_DRILL));
        } else if (isOneOf(strategy,
                           {Strategy::POCKET, Strategy::HORIZONTAL_CLEARING, Strategy::ADAPTIVE_CLEARING,
                            Strategy::ADAPTIVE_CLEARING_2D, Strategy::POCKET_2D})) {
            items.emplace_back(STOCK, getMessageText(LIST_PREDRILL));
        }
        if (isOneOf(strategy, {Strategy::CONTOUR, Strategy::POCKET, Strategy::ADAPTIVE_CLEARING})) {
            items.emplace_back(Z_LEVEL, getMessageText(POINTS_Z_LEVEL));
        }
        items.emplace_back(HOME, getMessageText(POINTS_HOME));
        return items;
    }
    if (Strategy::supportsTilt(strategy)) {
        items.emplace_back(TILT, getMessageText(CHAIN_TILT));
    }
    if (offersCurves(strategy)) {
        items.emplace_back(CURVE, getMessageText(CHAIN_CURVE));
    }
    // Swarf takes its two guides in place of Machining. MORPH gets neither, which leaves it Curve,
    // besides Tilt where supported.
    if (strategy == Strategy::SWARF) {
        items.emplace_back(BOTTOM_GUIDE, getMessageText(LIST_BOTTOM_CURVE));
        items.emplace_back(TOP_GUIDE, getMessageText(LIST_TOP_CURVE));
    } else if (strategy != Strategy::MORPH) {
        items.emplace_back(MACHINING, getMessageText(CHAIN_MACHINING));
    }
    if (isRoughing(strategy)) {
        items.emplace_back(STOCK, getMessageText(CHAIN_STOCK));
    }
    if (isFinishingWithContact(strategy)) {
        items.emplace_back(CONTACT, getMessageText(CHAIN_CONTACT));
    }
    return items;
}

// Depends on the caller passing chains in order, with the type of the one before. For swarf curves
// the first gets BOTTOM_GUIDE (10), after 10 comes TOP_GUIDE (9), and after 9 again 10. A previous
// type that is no guide, such as the MACHINING of a point chain, also leads to TOP_GUIDE unless
// `first` is set.
int32_t defaultChainType(Strategy::Type strategy, bool point, bool first, int32_t previous) {
    switch (strategy) {
        case Strategy::SWARF:
            if (point) {
                return MACHINING;
            }
            return first || previous == TOP_GUIDE ? BOTTOM_GUIDE : TOP_GUIDE;
        case Strategy::PROJECT:
        case Strategy::MORPH:
            return point ? MACHINING : CURVE;
        default:
            return MACHINING;
    }
}

}  // namespace chaintypes
