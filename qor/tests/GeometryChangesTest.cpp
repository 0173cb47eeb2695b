/*
 * Checks how a parameter set decides whether an operation's surfaces or chains have changed since
 * its last regeneration. One operation with a single chain is set up at a fixed host time, and a
 * table of link values, last times and already seen associations is run against it. Both change
 * flags start false in each case, so a true result comes from the update itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/DateTime.h"

#include "qor/mastercam/OperationGeometry.h"
#include "qor/tests/OperationCacheFixture.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"

using ID = ParameterID;

namespace {

DateTime at(int32_t seconds) { return DateTime::fromSecondsSince1970(seconds); }

}  // namespace

TEST_F(OperationCacheTest, GeometryChangeFlagsFollowTheLinkFlagAndTheGeometryTimes) {
    // The host clock is fixed before the chain is added, so the cases can put the last
    // regeneration before (1999), within (half past 2000) or after (2001) that second.
    mastercam::control::setTime(2000);
    const uint32_t id = addOperation(mastercam::OP_TYPE_CHOOK);
    mastercam::DB_LIST_ENT* line = mastercam::control::addLine({0, 0, 0}, {1, 0, 0});
    mastercam::control::addChain(static_cast<int32_t>(id), mastercam::control::makeChain({{line}}, false));
    MasterCam::beginSession();

    struct Case {
        const char* name;
        int32_t linkValue;
        DateTime last;
        bool seenInSecond;  // the time's associations of its second as seen then
        bool surfaces;
        bool chains;
    };
    const Case cases[] = {
        {"never regenerated", 0, DateTime(), false, true, true},
        {"link value mismatch", 1, at(3000), false, true, true},
        {"nothing since", 0, at(2001), false, false, false},
        // The host's stamps are whole seconds: an association of the same
        // second may have come after the last regeneration, unless it was
        // among those the regeneration saw.
        {"same second", 0, DateTime(at(2000).getValue() + 500000), false, false, true},
        {"same second, seen", 0, DateTime(at(2000).getValue() + 500000), true, false, false},
        {"chains since", 0, at(1999), false, false, true},
    };
    for (const Case& c : cases) {
        Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
        set.set(ID{10013}, c.linkValue);
        set.set(ID::SURFACES_MODIFIED, false);
        set.set(ID::CHAINS_CHANGED, false);
        const uint64_t seen = c.seenInSecond ? mastercam::Geometry::getAssociationsOfSecond(id, c.last) : 0;
        set.updateGeometryChanges(id, c.last, seen);
        EXPECT_EQ(set.get<bool>(ID::SURFACES_MODIFIED), c.surfaces) << c.name;
        EXPECT_EQ(set.get<bool>(ID::CHAINS_CHANGED), c.chains) << c.name;
    }

    Parameters without(Strategy::CONTOUR, UNIT_MILLIMETERS);
    // Without the link value there is nothing to compare with, and the update throws instead of
    // assuming a default.
    without.erase(ID{10013});
    EXPECT_THROW(without.updateGeometryChanges(id, at(2001)), std::out_of_range);
}
