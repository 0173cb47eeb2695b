/*
 * Checks which sections of a tool are drawn, in what order, colour and height, by recording the
 * OpenGL calls. A renderer draws a tool, summary turns each recorded primitive into a short text
 * such as "BF 0..20", and the tests compare those lists; shapes that text cannot show are checked
 * on the vertices. The recording is shared, so it is cleared before each test and before each
 * further draw.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLRecorder.h"
#include "geometry/NCTool.h"
#include "qor/opengl/ToolOutlineRenderer.h"
#include "qor/opengl/ToolRenderer.h"

namespace {

using glrecorder::primitives;
using glrecorder::RecordedPrimitive;

// The section a primitive's colour names: flute, shoulder, shaft, holder.
char section(const RecordedPrimitive& p) {
    const float r = p.colour[0], g = p.colour[1], b = p.colour[2];
    // Colours are stored as floats, so they are compared with a small tolerance. Alpha is ignored,
    // and a colour that matches none of the four gives '?', which makes the comparison fail
    // visibly.
    auto is = [&](float R, float G, float B) {
        return std::fabs(r - R) < 1e-6f && std::fabs(g - G) < 1e-6f && std::fabs(b - B) < 1e-6f;
    };
    if (is(25 / 255.0f, 25 / 255.0f, 200 / 255.0f))
        return 'F';
    if (is(25 / 255.0f, 150 / 255.0f, 25 / 255.0f))
        return 'S';
    if (is(140 / 255.0f, 140 / 255.0f, 0))
        return 'T';
    if (is(0.25f, 0.25f, 0.5f))
        return 'H';
    return '?';
}

// "kind section bottom..top" per primitive: D disc or ring facing down, U facing
// up, B a band.
std::vector<std::string> summary() {
    std::vector<std::string> out;
    for (const RecordedPrimitive& p : primitives()) {
        char kind = 'B';
        // A quad strip whose lowest and highest z agree is a flat ring, not a band. The first
        // normal alone decides which way a disc or ring faces.
        if (p.mode == GL_TRIANGLE_FAN || (p.mode == GL_QUAD_STRIP && p.bottom() == p.top()))
            kind = p.vertices[0].normal.z > 0 ? 'U' : 'D';
        char text[64];
        // %g keeps six significant digits, so tiny rounding differences in the heights do not show
        // in the text.
        std::snprintf(text, sizeof text, "%c%c %g..%g", kind, section(p), p.bottom(), p.top());
        out.push_back(text);
    }
    return out;
}

double largestRadius(const RecordedPrimitive& p) {
    // Distance from the z axis in the recorded coordinates; the translation is not added.
    double r = 0;
    for (const auto& v : p.vertices)
        r = std::max(r, std::hypot(v.position.x, v.position.y));
    return r;
}

NCTool flatEndMill() {
    NCTool t;
    t.type = TOOL_FLAT_END_MILL;
    t.diameter = 10;
    t.fluteLength = 20;
    t.shoulderLength = 30;
    // The shoulder is thinner than both flute and shaft, so the radius steps 5, 4, 5 and there is
    // a ring to close at each end of it.
    t.shoulderDiameter = 8;
    t.shaftDiameter = 10;
    t.bodyLength = 60;
    t.stickout = 50;
    return t;
}

ToolRenderer renderer(bool closeSteps) {
    ToolRenderer r;
    r.closeSteps = closeSteps;
    r.chordTolerance = 0.01;
    // Strips around a full turn for the arcs: the ball end below comes out as 8 of them.
    r.slices = 8;
    return r;
}

class ToolRendererTest : public ::testing::Test {
protected:
    void SetUp() override { glrecorder::clear(); }
};

TEST_F(ToolRendererTest, AFlatEndMillStacksItsSectionsInTheirColours) {
    ToolRenderer r = renderer(true);
    r.draw(flatEndMill(), 0, 3);
    // From the bottom: end disc, flute, the upward ring at 20 where the radius drops to 4,
    // shoulder, the downward ring at 30 where it grows to 5, shaft and top disc. A ring takes the
    // colour of the section above it.
    EXPECT_EQ(summary(), (std::vector<std::string>{"DF 0..0", "BF 0..20", "US 20..20", "BS 20..30",
                                                   "DS 30..30", "BT 30..50", "UT 50..50"}));
    const auto& p = primitives();
    EXPECT_DOUBLE_EQ(largestRadius(p[0]), 5);
    EXPECT_DOUBLE_EQ(largestRadius(p[3]), 4);
    EXPECT_DOUBLE_EQ(largestRadius(p[5]), 5);
    // The tool is drawn to its stickout of 50, not its body length of 60. Closing the top brings
    // the radius to 0, while the open top below leaves it at the shaft's 5.
    EXPECT_DOUBLE_EQ(r.height, 50);
    EXPECT_DOUBLE_EQ(r.radius, 0);
    // Without closing steps the rings are left out, and flag 1 leaves the top open.
    glrecorder::clear();
    ToolRenderer open = renderer(false);
    open.draw(flatEndMill(), ToolRenderer::OPEN_TOP, 3);
    EXPECT_EQ(summary(), (std::vector<std::string>{"BF 0..20", "BS 20..30", "BT 30..50"}));
    EXPECT_DOUBLE_EQ(open.radius, 5);
}

TEST_F(ToolRendererTest, LastSectionAndShoulderLengthDecideWhatIsDrawn) {
    struct Case {
        int lastSection;
        double shoulderLength;
        std::vector<std::string> expected;
    };
    NCTool tool = flatEndMill();
    tool.holderSections = {{10, 30}};
    // The last section counts from 0 for the flute to 3 for the holder, and each step adds one
    // band. In the final case the shoulder ends only 1e-10 above the flute, which is too little to
    // draw a band.
    for (const Case& c : {Case{0, 30, {"BF 0..20"}}, Case{1, 30, {"BF 0..20", "BS 20..30"}},
                          Case{2, 30, {"BF 0..20", "BS 20..30", "BT 30..50"}},
                          Case{3, 30, {"BF 0..20", "BS 20..30", "BT 30..50", "BH 50..60"}},
                          Case{1, 20 + 1e-10, {"BF 0..20"}}}) {
        glrecorder::clear();
        tool.shoulderLength = c.shoulderLength;
        ToolRenderer r = renderer(false);
        r.draw(tool, ToolRenderer::OPEN_TOP, c.lastSection);
        EXPECT_EQ(summary(), c.expected) << c.lastSection << " " << c.shoulderLength;
    }
}

TEST_F(ToolRendererTest, ABallEndStartsWithAQuarterArcFromTheTip) {
    NCTool ball;
    ball.type = TOOL_BALL_END_MILL;
    ball.diameter = 10;
    ball.cornerRadius = 5;
    ball.fluteLength = 20;
    ball.shoulderLength = 20;
    ToolRenderer r = renderer(false);
    r.chordTolerance = 1;  // coarse: still at least 5 segments
    r.draw(ball, ToolRenderer::OPEN_TOP, 0);
    ASSERT_GE(primitives().size(), 9u);  // 8 arc strips, then the flute
    const auto& first = primitives()[0].vertices;
    // Five segments have six points and each point gives two vertices, so 12 at least. The
    // tolerance alone would ask for just two segments over the quarter turn.
    ASSERT_GE(first.size(), 2u * 6);
    // The strip runs from the tip on the axis up to radius 5 at height 5, where the ball meets the
    // flute.
    EXPECT_NEAR(first.front().position.x, 0, 1e-12);
    EXPECT_NEAR(first.front().position.z, 0, 1e-12);
    EXPECT_NEAR(first.back().position.z, 5, 1e-12);
    EXPECT_NEAR(std::hypot(first.back().position.x, first.back().position.y), 5, 1e-12);
    for (const auto& v : first)
        EXPECT_NEAR(v.normal.getLength(), 1, 1e-12);
    // Index 8 follows the eight arc strips. The flute starts at 5 because the ball takes up the
    // height below.
    EXPECT_EQ(summary()[8], "BF 5..20");
}

TEST_F(ToolRendererTest, ProfilesStartFromTheOriginAndSplitAtTheSectionEnds) {
    NCTool custom;
    custom.type = TOOL_CUSTOM_PROFILE;
    custom.diameter = 6;
    custom.fluteLength = 10;
    custom.shoulderLength = 15;
    custom.bodyLength = 40;
    ToolRenderer r = renderer(false);
    r.draw(custom, ToolRenderer::OPEN_TOP, 1);  // no profile: a cylinder of the diameter
    EXPECT_EQ(summary(), (std::vector<std::string>{"BF 0..10", "BS 10..15"}));
    EXPECT_DOUBLE_EQ(largestRadius(primitives()[0]), 3);

    // A first point at the origin is passed over; one elsewhere is reached by a line from it.
    for (bool fromOrigin : {true, false}) {
        glrecorder::clear();
        custom.customProfile.clear();
        if (fromOrigin)
            custom.customProfile.push_back(ProfileElement(0, 0));
        custom.customProfile.push_back(ProfileElement(2, 1));
        custom.customProfile.push_back(ProfileElement(3, 25));
        ToolRenderer line = renderer(false);
        line.draw(custom, ToolRenderer::OPEN_TOP, 3);
        // Both profiles give the same bands. The second runs on past the flute's end at 10 and the
        // shoulder's at 15 as one piece in the flute's colour, because SPLIT_PROFILE is not set.
        EXPECT_EQ(summary(), (std::vector<std::string>{"BF 0..1", "BF 1..25"})) << fromOrigin;
    }
    // With flag 8 and the shoulder as the last section the line ends exactly at its length.
    glrecorder::clear();
    ToolRenderer split = renderer(false);
    split.draw(custom, ToolRenderer::OPEN_TOP | ToolRenderer::SPLIT_PROFILE, 1);
    // The line from (2, 1) to (3, 25) is now cut at 10, changes colour there and stops at 15.
    EXPECT_EQ(summary(), (std::vector<std::string>{"BF 0..1", "BF 1..10", "BS 10..15"}));
    EXPECT_DOUBLE_EQ(split.height, 15);
    // The radius grows by 1 over the 24 between the two points, so after 14 of them it is 2 + 14 /
    // 24 = 2.583.
    EXPECT_NEAR(split.radius, 2 + (15.0 - 1) / 24, 1e-12);
}

TEST_F(ToolRendererTest, ANinetyDegreeCounterSinkRisesAtFortyFiveDegrees) {
    NCTool sink;
    sink.type = TOOL_COUNTER_SINK;
    sink.diameter = 10;
    sink.tipDiameter = 2;
    sink.taperAngle = 90;
    sink.fluteLength = 10;
    sink.shoulderLength = 10;
    ToolRenderer r = renderer(false);
    r.draw(sink, ToolRenderer::OPEN_TOP, 0);
    ASSERT_GE(primitives().size(), 1u);
    // With closeSteps off there is no disc at the tip, so the cone comes first.
    const RecordedPrimitive& cone = primitives()[0];
    EXPECT_DOUBLE_EQ(cone.bottom(), 0);
    // The taper angle is the full angle, so each side leans 45 degrees and height gained equals
    // radius gained: 5 - 1 = 4.
    EXPECT_DOUBLE_EQ(cone.top(), 4);  // from radius 1 to 5 over 4
    EXPECT_NEAR(largestRadius(cone), 5, 1e-12);
}

TEST_F(ToolRendererTest, TheOutlineIsMirroredAndOpenAtTheTop) {
    NCTool tool = flatEndMill();
    // The first holder section has 0 as its first number and adds no height, so the top is still
    // at 60.
    tool.holderSections = {{0, 30}, {10, 30}};
    ToolOutlineRenderer outline;
    outline.chordTolerance = 0.01;
    outline.draw(tool, ToolRenderer::OPEN_TOP, 3);
    std::vector<RecordedPrimitive> lines;
    for (const auto& p : primitives()) {
        EXPECT_EQ(p.translation.z, 0);
        // The outline is made of separate two-point lines, which is what the mirror search below
        // relies on.
        ASSERT_EQ(p.vertices.size(), 2u);
        lines.push_back(p);
    }
    // Every line has its mirror image.
    for (const auto& a : lines) {
        // A line lying on the axis is its own mirror image.
        bool mirrored = a.vertices[0].position.x == 0 && a.vertices[1].position.x == 0;
        for (const auto& b : lines)
            mirrored = mirrored || (a.vertices[0].position.x == -b.vertices[0].position.x &&
                                    a.vertices[1].position.x == -b.vertices[1].position.x &&
                                    a.vertices[0].position.z == b.vertices[0].position.z);
        // A line that crosses from -x to x is its own mirror image as well, so it needs no
        // partner.
        const bool across = a.vertices[0].position.x == -a.vertices[1].position.x;
        EXPECT_TRUE(mirrored || across);
    }
    // Nothing horizontal at the top (60): the outline stays open there.
    for (const auto& p : lines)
        EXPECT_FALSE(p.vertices[0].position.z == 60 && p.vertices[1].position.z == 60);
    EXPECT_DOUBLE_EQ(outline.height, 60);
}

}  // namespace
