#pragma once
// The roles of an operation's chains as the geometry page shows and sets
// them: the category words of the tree's labels, the types its type list
// offers per strategy for a chain, a point chain and the silhouette, the
// silhouette's own numbering, and the type an untyped chain is given.
//
// A chain's type is the number of the tag letter the host keeps with it:
// 0 none, 1 M, 2 S, 3 C, 4 U, 5 T, 6 H, 7 O, 8 R, 9 A, 10 B, 11 I, 12 Z.
// Texts are translated through the current locale when asked for.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qor/parameters/Strategy.h"

namespace chaintypes {

enum Type : int32_t {
    INVALID = 0,
    MACHINING = 1,  // of a point chain: entry points
    STOCK = 2,      // of a point chain: drill or predrilled points
    CENTER = 3,
    SYNC_POINTS = 4,
    SYNC = 5,
    HOME = 6,
    CONTACT = 7,
    CURVE = 8,
    TOP_GUIDE = 9,
    BOTTOM_GUIDE = 10,
    TILT = 11,
    Z_LEVEL = 12,
};

// The silhouette's type (its own numbering): 0 machining, 1 stock, 2
// contact, 3 curve, 6 tilt.
int32_t silhouetteTypeOfListValue(int32_t value);
int32_t listValueOfSilhouetteType(int32_t silhouetteType);

// The words of the tree's labels; empty where a type has none.
std::u16string chainCategory(int32_t type);
std::u16string pointChainCategory(int32_t type, Strategy::Type strategy);
std::u16string silhouetteCategory(int32_t silhouetteType);

// "Chain 1 (Machining - Closed)", a point chain "Holes (Drill)".
std::u16string chainLabel(const std::u16string& name, bool point, bool closed, int32_t type,
                          Strategy::Type strategy);
// The label shown right after a rename: "Chain 1 (3 entities - closed - stock)",
// a point chain "Holes (drill)".
std::u16string renamedChainLabel(const std::u16string& name, bool point, bool closed, int32_t type,
                                 int32_t entityCount, Strategy::Type strategy);
// "Silhouette (Machining)".
std::u16string silhouetteLabel(int32_t silhouetteType);
std::u16string silhouetteText();

// The entries of the type list (value, text) in the order they are offered;
// the list itself sorts them by text.
using TypeItems = std::vector<std::pair<int32_t, std::u16string>>;
TypeItems silhouetteTypeItems(Strategy::Type strategy);
TypeItems chainTypeItems(Strategy::Type strategy, bool point);

// The type an untyped chain gets: swarf types point chains 1 and alternates
// its guides bottom, top, bottom (`previous` is the type of the chain before
// it, 0 for the first); project and morph make chains curves; everything
// else 1.
int32_t defaultChainType(Strategy::Type strategy, bool point, bool first, int32_t previous);

}  // namespace chaintypes
