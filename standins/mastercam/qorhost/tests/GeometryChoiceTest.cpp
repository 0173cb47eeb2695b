// What the host program chooses on a part for the strategies that need more
// than its surfaces or a boundary: the walls for swarf, two guide curves for morph.

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/qorhost/GeometryChoice.h"

namespace control = mastercam::control;

namespace {

// A mesh of triangles given as their corners, three floats a corner.
control::MeshSpec meshOf(const std::vector<std::vector<float>>& triangles) {
    control::MeshSpec mesh;
    for (const std::vector<float>& corners : triangles) {
        for (size_t k = 0; k < corners.size(); k += 3) {
            mesh.points.insert(mesh.points.end(), corners.begin() + static_cast<long>(k),
                               corners.begin() + static_cast<long>(k + 3));
            mesh.indices.push_back(static_cast<int32_t>(mesh.indices.size()));
        }
    }
    return mesh;
}

const std::vector<float> kUpright = {0, 0, 0, 10, 0, 0, 10, 0, 5};
const std::vector<float> kUprightToo = {0, 0, 0, 10, 0, 5, 0, 0, 5};
const std::vector<float> kFlat = {0, 0, 0, 10, 0, 0, 10, 10, 0};
// 80 and 45 degrees from the horizontal.
const std::vector<float> kSteep = {0, 0, 0, 10, 0, 0, 10, 1, 5.67f};
const std::vector<float> kSloped = {0, 0, 0, 10, 0, 0, 10, 5, 5};

}  // namespace

TEST(GeometryChoiceTest, AWallIsASurfaceSteeperThanSixtyDegreesEverywhere) {
    const struct {
        const char* name;
        std::vector<std::vector<float>> triangles;
        bool wall;
    } cases[] = {
        {"upright strip", {kUpright, kUprightToo}, true},
        {"steep", {kSteep}, true},
        {"flat", {kFlat}, false},
        {"sloped at 45 degrees", {kSloped}, false},
        {"upright with one flat triangle", {kUpright, kFlat, kUprightToo}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control::HostScope host;
        mastercam::DB_LIST_ENT* surface = control::addSurface(meshOf(c.triangles));
        // A solid made of upright faces is chosen as geometry, never as a wall.
        control::addSolid({meshOf({kUpright})});
        const std::vector<mastercam::DB_LIST_ENT*> walls = qorhost::partWalls();
        EXPECT_EQ(walls, c.wall ? std::vector<mastercam::DB_LIST_ENT*>{surface}
                                : std::vector<mastercam::DB_LIST_ENT*>{});
    }
}

TEST(GeometryChoiceTest, GuideCurvesAreTheFirstTwoCurvesOutsideTheClosedChains) {
    control::HostScope host;
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    const int32_t op = control::addOperation(record);
    // A closed triangle of lines that an operation machines inside.
    const control::Xyz a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    std::vector<control::ChainMember> boundary = {
        {control::addLine(a, b)}, {control::addLine(b, c)}, {control::addLine(c, a)}};
    control::addChain(op, control::makeChain(boundary, true, u"Boundary"));
    control::addPoint({5, 5, 0});
    mastercam::DB_LIST_ENT* arc = control::addArc({20, 0, 3}, 4, 0, std::numbers::pi);
    EXPECT_TRUE(qorhost::partGuideCurves().empty()) << "a single curve is no pair";

    mastercam::DB_LIST_ENT* line = control::addLine({20, 10, 3}, {30, 10, 3});
    control::addLine({20, 20, 3}, {30, 20, 3});
    const std::vector<control::ChainSpec> guides = qorhost::partGuideCurves();
    ASSERT_EQ(guides.size(), 2u);
    const mastercam::DB_LIST_ENT* expected[] = {arc, line};
    for (size_t k = 0; k < guides.size(); ++k) {
        SCOPED_TRACE(k);
        // Untyped and open, so that the page gives them its strategy's type.
        EXPECT_EQ(guides[k].role, '\0');
        EXPECT_FALSE(guides[k].closed);
        EXPECT_FALSE(guides[k].point);
        ASSERT_EQ(guides[k].parts.size(), 1u);
        ASSERT_EQ(guides[k].parts[0].members.size(), 1u);
        EXPECT_EQ(guides[k].parts[0].members[0].entity, expected[k]);
    }
}
