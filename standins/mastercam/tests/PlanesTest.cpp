/*
 * Checks that planes and views keep their numbers, names and matrices through a save in one host
 * and a load in another, and that a refused file leaves the loaded planes in place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Planes.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;

namespace {

const std::array<double, 9> kTilted = {1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6};

// Needs a non-null plane, as it dereferences it unchecked.
view_ent converted(const std::shared_ptr<const Plane>& plane) {
    view_ent record{};
    plane->Convert(&record);
    return record;
}

}  // namespace

TEST(PlanesTest, NamedActiveAndCreatedViewsSurviveThePartFile) {
    qortest::TempFolder folder;
    std::string path = (folder / "part.json").string();
    {
        control::HostScope first;
        control::addPlane(4, kTilted, {1, 2, 3}, 12, u"Tilted");
        control::setActivePlane(PLANE_WCS, 4, 1, true, {5, 6, 7});
        int view = 0;
        bool found = false;
        // Differs from kTilted, so the lookup cannot settle on view 12.
        const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        find_view_m(m, &view, true, &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(view, 13);  // one above the named plane's view
        control::savePartFile(path);
    }
    control::HostScope second;
    control::loadPartFile(path);
    MastercamPlanes planes = Cnc::Globals::Planes::GetPlanes();
    ASSERT_EQ(planes.GetPlanes(false).size(), 1u);
    view_ent plane = converted(planes.GetPlanes(false)[0]);
    EXPECT_EQ(plane.plane_number, 4);
    EXPECT_EQ(plane.display_number, 12);
    EXPECT_EQ(std::u16string(plane.name), u"Tilted");
    EXPECT_EQ(converted(planes.GetActivePlane(PLANE_WCS, false)).plane_number, 4);
    EXPECT_EQ(planes.ActiveOriginIsOn(PLANE_WCS), 1);
    EXPECT_EQ(planes.GetActiveViewNo(PLANE_WCS), 12);
    EXPECT_EQ(planes.GetActiveViewNo(PLANE_TOOL), 1);
    // No plane was made active for index 2, so the answer is null and must not go to converted.
    EXPECT_EQ(planes.GetActivePlane(2, false), nullptr);
    double m[9];
    EXPECT_EQ(get_view_matrix(13, m), 1);
    // This element is 1 in the matrix given to find_view_m but 0 in an identity or in kTilted.
    EXPECT_EQ(m[1], 1);

    // A named plane numbered 0 is refused and the state stays.
    std::ofstream(path) << R"({"format": "qor host part", "version": 1, "sections": {"planes": )"
                           R"({"list": [{"plane": ""}]}}})";
    // The throw has to come before plane 4, loaded earlier, is dropped.
    EXPECT_THROW(control::loadPartFile(path), PartFileError);
    EXPECT_EQ(planes.GetPlanes(false).size(), 1u);
}
