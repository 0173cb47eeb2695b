/*
 * Links operations through the rest-material parameters in the operation cache and checks which
 * sources are listed, how a chain of sources is followed and whether an operation serves as a
 * source. Operations are added first, because a link needs the ids of both ends. A
 * RestMaterialDependencies object remembers what its check has visited, and later calls of
 * getSources on it leave those operations out, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "qor/mastercam/MastercamDocument.h"
#include "qor/mastercam/RestMaterialDependencies.h"
#include "qor/tests/OperationCacheFixture.h"

using ID = ParameterID;

namespace {

class RestMaterialDependenciesTest : public OperationCacheTest {
protected:
    // An add-in operation listed now; its set is given later with dependOn.
    uint32_t add() { return addOperation(mastercam::OP_TYPE_CHOOK); }
    uint32_t addStockModel() { return addOperation(mastercam::OP_TYPE_STOCK_MODEL); }

    // Replaces the whole set of `id`, so a second call for the same operation moves its link
    // instead of adding one.
    static void dependOn(uint32_t id, uint32_t source, bool previous = false, int32_t kind = 1) {
        Parameters set;
        set.set(ID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(source));
        set.set(ID::REST_MATERIAL_OPERATION_PREVIOUS, previous);
        set.set(ID::REST_MATERIAL_SOURCE, kind);
        OperationCache::setParameters(id, set);
    }

    MastercamDocument document;
};

}  // namespace

TEST_F(RestMaterialDependenciesTest, PreviousOperationsCountBeforeTheSourceOnly) {
    const uint32_t a = add();
    const uint32_t b = add();
    const uint32_t c = addStockModel();
    const uint32_t d = add();
    const uint32_t self = add();
    const uint32_t later = add();

    dependOn(self, d, true);
    RestMaterialDependencies dependencies(&document, static_cast<int32_t>(self));
    // The named source comes first, then the add-in operations before it in part order. The stock
    // model c stands between b and d and is left out, and so is anything after d.
    EXPECT_EQ(dependencies.getSources(self), (std::list<uint32_t>{d, a, b}));
    dependOn(self, later, true);
    EXPECT_EQ(dependencies.getSources(self), (std::list<uint32_t>{later}));
    dependOn(self, d, false);
    EXPECT_EQ(dependencies.getSources(self), (std::list<uint32_t>{d}));
    dependOn(self, c, true);  // a stock model ends the list
    EXPECT_EQ(dependencies.getSources(self), (std::list<uint32_t>{c}));

    // Operations followed already are not listed again.
    dependOn(self, d, true);
    // The chain now runs self, d, b, a, c. Once check has followed it, a and b are no longer added
    // as previous operations, while the named source d stays in the list.
    dependOn(d, b);
    dependOn(b, a);
    dependOn(a, c);
    EXPECT_TRUE(dependencies.check(self, true));
    EXPECT_TRUE(dependencies.isVisited(c));
    EXPECT_EQ(dependencies.getSources(self), (std::list<uint32_t>{d}));

    // The constructor accepts a null document; the exception comes from getSources.
    RestMaterialDependencies withoutDocument(nullptr, static_cast<int32_t>(self));
    EXPECT_THROW(withoutDocument.getSources(self), NullPointerException);
}

TEST_F(RestMaterialDependenciesTest, BrokenAndCircularChains) {
    const uint32_t a = add();
    const uint32_t b = add();
    const uint32_t c = add();
    const uint32_t stock = addStockModel();

    // The conflict is the last link followed, not the start: for a, b, c and back to a it is
    // operation c with source a. `missing` tells a source of 0 from a loop.
    struct Case {
        const char* name;
        std::vector<std::tuple<uint32_t, uint32_t, int32_t>> links;  // operation, source, source kind
        bool sound;
        int32_t conflictOperation;
        int32_t conflictSource;
        bool missing;
    };
    const auto i = [](uint32_t id) { return static_cast<int32_t>(id); };
    const Case cases[] = {
        {"loop", {{a, b, 1}, {b, a, 1}}, false, i(b), i(a), false},
        {"no source", {{a, 0, 1}}, false, i(a), 0, true},
        {"no source further on", {{a, b, 1}, {b, 0, 1}}, false, i(b), 0, true},
        {"loop through three", {{a, b, 1}, {b, c, 1}, {c, a, 1}}, false, i(c), i(a), false},
        {"ends at a stock model", {{a, b, 1}, {b, stock, 1}}, true, 0, 0, false},
        // A source of another kind is not followed: its own broken link is not seen.
        {"kind 2 stops the chain", {{a, b, 1}, {b, c, 2}, {c, 0, 1}}, true, 0, 0, false},
        {"source outside the add-in", {{a, stock, 1}}, true, 0, 0, false},
    };
    for (const Case& test : cases) {
        // Each case sets the links of the add-in operations its chain reaches, so links of an
        // earlier case do not matter.
        OperationCache::refresh();
        for (const auto& [operation, source, kind] : test.links) {
            dependOn(operation, source, false, kind);
        }
        RestMaterialDependencies dependencies(&document, i(a));
        EXPECT_EQ(dependencies.check(a, true), test.sound) << test.name;
        EXPECT_EQ(dependencies.getConflictOperation(), test.conflictOperation) << test.name;
        EXPECT_EQ(dependencies.getConflictSource(), test.conflictSource) << test.name;
        EXPECT_EQ(dependencies.isSourceMissing(), test.missing) << test.name;
    }
}

TEST_F(RestMaterialDependenciesTest, SourceOfAnyOperationDirectlyOrThroughAChain) {
    const uint32_t a = add();
    const uint32_t b = add();
    const uint32_t c = add();
    const uint32_t d = add();
    dependOn(c, b);
    dependOn(b, a);
    // Only d names c, and with kind 2, yet c is expected to count as a source.
    dependOn(d, c, false, 2);
    EXPECT_TRUE(isRestMaterialSource(&document, a));
    EXPECT_TRUE(isRestMaterialSource(&document, b));
    EXPECT_TRUE(isRestMaterialSource(&document, c));
    EXPECT_FALSE(isRestMaterialSource(&document, d));
}
