/*
 * Tests how the operation section of a parameters document is written and read back: program and
 * sequence numbers, title, comment, batch flag, the three views and the work offset. Writing goes
 * through writtenDocument, with elementText cutting out the element to compare; reading goes
 * through readSections or readParametersFromText into a Parameters object. FakeViewHost takes the
 * place of the view host during a test, supplying named planes to the writer and a scripted view
 * number to the reader. Its lookup log shows whether the host was asked to resolve a matrix.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/ViewHost.h"
#include "qor/tests/DocumentTestSupport.h"

namespace {

using qortest::elementText;
using qortest::readSections;
using qortest::writtenDocument;

// The elements fill m in the order listed, which is also the order of a matrix attribute in the
// text. The list must not exceed the nine elements of m; a shorter one leaves the rest as the
// default constructor set them.
Matrix3x3 matrixOf(std::initializer_list<double> elements) {
    Matrix3x3 matrix;
    std::copy(elements.begin(), elements.end(), matrix.m);
    return matrix;
}

// Named planes by number; every view lookup is recorded and answered from a script.
class FakeViewHost : public ViewHost {
public:
    // setViewHost returns the host it replaces, and the destructor puts that one back, so one
    // test's planes and answer do not reach the next.
    FakeViewHost() { previous_ = MasterCam::setViewHost(this); }
    ~FakeViewHost() override { MasterCam::setViewHost(previous_); }

    Vector3D getViewOrigin(uint32_t number) const override {
        auto plane = planes.find(number);
        return plane == planes.end() ? Vector3D() : plane->second.first;
    }
    // A number missing from planes gives a default matrix, which is written as the identity.
    Matrix3x3 getViewMatrix(uint32_t number) const override {
        auto plane = planes.find(number);
        return plane == planes.end() ? Matrix3x3() : plane->second.second;
    }
    // Gives the same answer for whatever matrix is asked about; the log keeps the create flag too,
    // so a test can check how the reader asked.
    uint32_t findViewNumber(const Matrix3x3& matrix, bool create) override {
        lookups.emplace_back(matrix, create);
        return answer;
    }

    std::map<uint32_t, std::pair<Vector3D, Matrix3x3>> planes;
    std::vector<std::pair<Matrix3x3, bool>> lookups;
    uint32_t answer = 0;

private:
    ViewHost* previous_;
};

// Views at their defaults and an empty comment leave nothing in the text: the expected element
// goes straight from title to batch. The program number 4000000000 lies above the signed 32-bit
// limit of 2147483647, so it would not survive a signed conversion in either direction.
TEST(OperationSectionTest, PlainViewsWriteOnlyTheNumbersBatchAndTexts) {
    FakeViewHost host;
    Parameters set(Strategy::SPIRAL, UNIT_MILLIMETERS);
    set.programNumber = 4000000000u;
    set.sequenceStart = 100;
    set.sequenceIncrement = 2;
    set.title = u"Roughing <1> & \u00e9";
    set.comment = u"";
    set.batch = true;
    EXPECT_EQ(
        "<operation program=\"4000000000\" sequence-start=\"100\" sequence-increment=\"2\">"
        "<title>Roughing &lt;1&gt; &amp; \u00e9</title><batch value=\"yes\"/></operation>",
        elementText(writtenDocument(set, UNIT_MILLIMETERS), "operation"));
    EXPECT_TRUE(host.lookups.empty());

    Parameters target;
    // The text has no comment element, and the reader then leaves the member alone, so this preset
    // value must still be there afterwards.
    target.comment = u"kept";
    ASSERT_TRUE(
        readParametersFromText(fromUTF8(writtenDocument(set, UNIT_MILLIMETERS)), UNIT_MILLIMETERS, target));
    EXPECT_EQ(4000000000u, target.programNumber);
    EXPECT_EQ(100u, target.sequenceStart);
    EXPECT_EQ(2u, target.sequenceIncrement);
    EXPECT_EQ(set.title, target.title);
    EXPECT_EQ(u"kept", target.comment);
    EXPECT_TRUE(target.batch);
}

TEST(OperationSectionTest, ViewsAreWrittenByPlaneMatrixOrHostPlane) {
    FakeViewHost host;
    // The element 4e-10 is small enough to be written as 0. The origin's 1234567.5 below comes out
    // with six significant digits, as 1.23457e+06.
    const Matrix3x3 tilted = matrixOf({0.5, 4e-10, -0.866025, 0, 1, 0, 0.866025, 0, 0.5});
    host.planes[12] = {Vector3D(10, -20, 1234567.5), tilted};
    struct Case {
        // A nonzero number takes origin and matrix from the host and overrides the view's own;
        // with 0 the system number decides what is written.
        uint32_t named;
        uint32_t system;
        Vector3D origin;
        int32_t workOffset;
        const char* expected;  // the tool-view element, "" for none
    };
    // A work offset of 0 does not call for the element by itself, but it is written once the
    // origin does. An origin of 5e-10 counts as zero. System number 1 writes no plane, 2 and 8
    // write a name, and 9, which has none, writes the matrix.
    const Case cases[] = {
        {0, 1, Vector3D(), -1, ""},
        {0, 1, Vector3D(), 0, ""},
        {0, 1, Vector3D(1, 2, 3), 0, "<tool-view origin=\"(1, 2, 3)\" work-offset=\"0\"/>"},
        {0, 1, Vector3D(5e-10, 0, 0), -1, ""},
        {0, 2, Vector3D(), -1, "<tool-view plane=\"front\"/>"},
        {0, 8, Vector3D(0.5, 5e-10, -0.25), 3,
         "<tool-view origin=\"(0.5, 0, -0.25)\" work-offset=\"3\" plane=\"axonometric\"/>"},
        {0, 9, Vector3D(), -1, "<tool-view matrix=\"0.5 0 -0.866025 0 1 0 0.866025 0 0.5\"/>"},
        // A named plane: the host's origin and matrix at the time of writing.
        {12, 1, Vector3D(), -1,
         "<tool-view origin=\"(10, -20, 1.23457e+06)\" matrix=\"0.5 0 -0.866025 0 1 0 0.866025 0 0.5\"/>"},
        // A plane the host does not know: zero origin, identity.
        {13, 2, Vector3D(7, 7, 7), -1, "<tool-view matrix=\"1 0 0 0 1 0 0 0 1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Parameters set(Strategy::CONTOUR, UNIT_INCHES);
        set.toolView.viewNumber = c.named;
        set.toolView.planeNumber = c.system;
        set.toolView.origin = c.origin;
        // Set even where the expected text has no matrix, which shows that the writer goes by the
        // plane number.
        set.toolView.matrix = tilted;
        set.workOffset = c.workOffset;
        EXPECT_EQ(c.expected, elementText(writtenDocument(set, UNIT_INCHES), "tool-view"));
    }
    // The three views in order.
    Parameters set(Strategy::CONTOUR, UNIT_INCHES);
    // The tool view keeps its defaults and is left out, so the other two stand side by side after
    // batch.
    set.workView.planeNumber = 3;
    set.constructionView.planeNumber = 4;
    const std::string text = elementText(writtenDocument(set, UNIT_INCHES), "operation");
    EXPECT_NE(
        std::string::npos,
        text.find("<batch value=\"no\"/><work-view plane=\"back\"/><construction-view plane=\"bottom\"/>"));
}

// The work view has a matrix, so its view number is cleared and its plane goes from 5 to the
// host's answer, 17. The tool view has both a plane and a malformed matrix: the plane name decides
// and the matrix is ignored, which is why a single lookup is expected.
TEST(OperationSectionTest, ReadMatricesAreResolvedThroughTheHostWhenTheDocumentEnds) {
    FakeViewHost host;
    host.answer = 17;
    Parameters target;
    target.workView.planeNumber = 5;
    target.workView.viewNumber = 3;
    target.constructionView.viewNumber = 4;
    target.constructionView.planeNumber = 6;
    ASSERT_TRUE(readSections(
        "<operation program='-1' sequence-start='12' sequence-increment='x'>"
        "<work-view origin='(1, 2, 3)' matrix='0 1 0 -1 0 0 0 0 1'/>"
        "<tool-view work-offset='a12' plane='left' matrix='bad'/>"
        "<construction-view origin='(0, 0, 1)'/><memo>dropped</memo><title></title><later/></operation>",
        target));
    // Neither -1 nor x is an unsigned number; both read as 0 without failing the document.
    EXPECT_EQ(0u, target.programNumber);
    EXPECT_EQ(12u, target.sequenceStart);
    EXPECT_EQ(0u, target.sequenceIncrement);
    ASSERT_EQ(1u, host.lookups.size());
    EXPECT_EQ(0, host.lookups[0].first.getSquaredDistance(matrixOf({0, 1, 0, -1, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(host.lookups[0].second);
    EXPECT_EQ(0u, target.workView.viewNumber);
    EXPECT_EQ(17u, target.workView.planeNumber);
    EXPECT_EQ(3, target.workView.origin.z);
    EXPECT_EQ(0u, target.toolView.viewNumber);
    EXPECT_EQ(6u, target.toolView.planeNumber);
    EXPECT_EQ(-1, target.workOffset);
    // Neither plane nor matrix: the numbers stay, the origin is taken.
    EXPECT_EQ(4u, target.constructionView.viewNumber);
    EXPECT_EQ(6u, target.constructionView.planeNumber);
    EXPECT_EQ(1, target.constructionView.origin.z);
    EXPECT_EQ(u"", target.title);

    // A document that fails before its end resolves nothing.
    host.lookups.clear();
    // Fresh parameters have plane number 1. The 0 expected below shows that the matrix was taken
    // in while its number still waited for the lookup at the end.
    Parameters failed;
    EXPECT_FALSE(readParametersFromText(
        fromUTF8("<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>"
                 "<operation><work-view matrix='1 0 0 0 1 0 0 0 1'/></operation></parameters>"),
        UNIT_MILLIMETERS, failed));
    EXPECT_TRUE(host.lookups.empty());
    EXPECT_EQ(0u, failed.workView.planeNumber);
}

TEST(OperationSectionTest, InvalidViewsAndBatchStopTheRead) {
    FakeViewHost host;
    struct Case {
        const char* element;
        bool originStored;
    };
    // The origin is stored before plane and matrix are checked, so a refused read can leave a
    // changed origin behind. Plane names are case-sensitive and must not be empty, and a matrix
    // needs nine finite numbers.
    const Case cases[] = {
        {"<work-view origin='(1, 2)'/>", false},
        {"<work-view origin='1 2 3' plane='front'/>", false},
        {"<work-view origin='(1, 2, 3)' plane='Front'/>", true},
        {"<work-view origin='(1, 2, 3)' plane=''/>", true},
        {"<work-view origin='(1, 2, 3)' matrix='1 0 0 0 1 0 0 0'/>", true},
        {"<work-view origin='(1, 2, 3)' matrix='1 0 0 0 1 0 0 0 nan'/>", true},
        {"<batch value='true'/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Parameters target;
        EXPECT_FALSE(readSections(std::string("<operation>") + c.element + "</operation>", target));
        EXPECT_EQ(c.originStored, target.workView.origin.isNonZero());
        EXPECT_EQ(1u, target.workView.planeNumber);
    }
    EXPECT_TRUE(host.lookups.empty());
}

TEST(OperationSectionTest, WrittenViewsReadBackToTheSameNumbers) {
    FakeViewHost host;
    // Must equal the tool view's plane number below: 9 is written as a matrix, so on reading the
    // number comes from the host. Plane 7 is written by name and needs no lookup.
    host.answer = 9;
    // A strategy without a section of its own: the rest of the document round-trips exactly.
    Parameters set(Strategy::CONTOUR_2D, UNIT_MILLIMETERS);
    set.workView = {Vector3D(1, 0, 0), 0, 7, Matrix3x3()};
    set.toolView = {Vector3D(), 0, 9, matrixOf({1, 0, 0, 0, 0, 1, 0, -1, 0})};
    set.workOffset = 54;
    set.comment = u"line one\nline two";
    const std::string text = writtenDocument(set, UNIT_MILLIMETERS);
    Parameters target(Strategy::CONTOUR_2D, UNIT_MILLIMETERS);
    ASSERT_TRUE(readParametersFromText(fromUTF8(text), UNIT_MILLIMETERS, target));
    EXPECT_EQ(7u, target.workView.planeNumber);
    EXPECT_EQ(1, target.workView.origin.x);
    EXPECT_EQ(9u, target.toolView.planeNumber);
    EXPECT_EQ(0, target.toolView.matrix.getSquaredDistance(set.toolView.matrix));
    EXPECT_EQ(54, target.workOffset);
    EXPECT_EQ(set.comment, target.comment);
    // Writing the result again compares the whole document, so a difference in a member without
    // its own check here would show as well.
    EXPECT_EQ(text, writtenDocument(target, UNIT_MILLIMETERS));
}

}  // namespace
