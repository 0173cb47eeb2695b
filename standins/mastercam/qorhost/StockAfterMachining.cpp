/*
 * Replays the NCI of the operations into a stock simulation that starts from the machine group's
 * box, then saves the remaining stock as a binary STL. MoveCollector receives the NC stream calls
 * of playNci and turns them into sections of segments; writeStockAfterMachining hands each section
 * to the simulation with its tool and path. The order matters: the box and tolerance are set
 * before the sections, all sections are added before the run, and the triangles are fetched and
 * written while the simulation still exists.
 */
#include "standins/mastercam/qorhost/StockAfterMachining.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/OutputStream.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/qorhost/NciProgram.h"
#include "standins/mastercam/qorhost/OutputFiles.h"
#include "standins/xqsimulation/XQSimulation.h"

namespace qorhost {

namespace {

constexpr double kStockTolerance = 0.02;

// The moves of each section with its tool, as the simulation takes them.
class MoveCollector final : public NCStreamDefaultImpl {
public:
    struct Section {
        XQSimulationTool tool{};
        std::vector<XQSegment> segments;
    };
    std::vector<Section> sections;

    // The tool is only remembered here and copied when a section starts, so a change within a
    // section does not alter that section. A tool of diameter 10 is kept with radius 5; a ball end
    // mill gets type 2 and every other tool type 1. The flute length is a fixed 50, not taken from
    // the tool.
    bool setTool(const NCTool& tool) override {
        tool_ = XQSimulationTool{};
        tool_.radius = tool.diameter / 2;
        tool_.cornerRadius = tool.cornerRadius;
        tool_.type = tool.type == TOOL_BALL_END_MILL ? 2 : 1;
        tool_.fluteLength = 50;
        return true;
    }
    bool beginSection() override {
        sections.push_back({tool_, {}});
        return true;
    }
    // Rapids are recorded with the same line type as cutting moves, and feeds are dropped, so the
    // simulation is not told which is which.
    bool rapid(const Vector3D& to, uint32_t) override { return line(to); }
    bool linear(const Vector3D& to, double, uint32_t) override { return line(to); }
    // The simulation cuts on a vertical axis: a five-axis move follows its tip.
    bool rapid5D(const Vector3D& to, const Vector3D&, uint32_t) override { return line(to); }
    bool linear5D(const Vector3D& to, const Vector3D&, double, uint32_t) override { return line(to); }
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
               uint32_t) override {
        return arc(center, to, normal, true);
    }
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                uint32_t) override {
        return arc(center, to, normal, false);
    }
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                  uint32_t) override {
        return arc(center, to, normal, true);
    }
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                   uint32_t) override {
        return arc(center, to, normal, false);
    }

private:
    bool add(int32_t type, const Vector3D& to, const Vector3D& center) {
        // A move that arrives before any beginSection opens a section with the current tool, since
        // back() on an empty vector would be undefined.
        if (sections.empty()) {
            sections.push_back({tool_, {}});
        }
        XQSegment segment{};
        segment.type = type;
        segment.x = to.x;
        segment.y = to.y;
        segment.z = to.z;
        segment.xd = center.x;
        segment.yd = center.y;
        segment.zd = center.z;
        sections.back().segments.push_back(segment);
        return true;
    }
    bool line(const Vector3D& to) { return add(XQ_TYPE_LINE, to, Vector3D()); }
    // Arcs about a vertical axis are cut as arcs; others as their chord.
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, bool clockwise) {
        // Expects a unit normal: (0, 0, 1) and (0, 0, -1) stay arcs, while (0, 0.6, 0.8) gives 0.8
        // and becomes a line to the end point.
        if (std::fabs(normal.z) < 1 - 1e-9) {
            return line(to);
        }
        // Direction is restated as seen from above. A clockwise arc about (0, 0, -1) compares true
        // with false and so is passed on as counterclockwise.
        const bool turnsClockwise = clockwise == (normal.z > 0);
        return add(turnsClockwise ? XQ_TYPE_HARC_CW : XQ_TYPE_HARC_CCW, to, center);
    }

    XQSimulationTool tool_{};
};

// Written whole or not at all: a full disk leaves no header promising
// triangles that never came.
bool writeBinaryStl(const std::string& path, const double* triangles, uint32_t count, std::string& error) {
    return writeWholeFile(
        path,
        [&](OutputStream& out) {
            char header[80] = {};
            // Copying at most 79 characters leaves the last byte zero, and the rest of the 80-byte
            // header is zero already.
            std::strncpy(header, "qorhost stock after machining", sizeof header - 1);
            bool ok = writeBytes(out, header, sizeof header) && writeBytes(out, &count, 4);
            // The records go out in blocks: one system write per triangle
            // costs more than the simulation that made them.
            constexpr size_t kRecord = 50;
            constexpr size_t kBlockRecords = 1024;
            std::vector<char> block(kRecord * kBlockRecords);
            size_t filled = 0;
            for (uint32_t i = 0; ok && i < count; ++i) {
                // Each triangle is nine doubles, three per corner, so triangle 2 starts at index
                // 18. Widening `i` first keeps the product from overflowing 32 bits.
                const double* t = triangles + 9 * static_cast<size_t>(i);
                const Vector3D a(t[0], t[1], t[2]), b(t[3], t[4], t[5]), c(t[6], t[7], t[8]);
                // The facet normal follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,
                // 0, 1). It is worked out in double before anything is narrowed to float.
                const Vector3D normal = (b - a).cross(c - a).normalized();
                float values[12] = {static_cast<float>(normal.x), static_cast<float>(normal.y),
                                    static_cast<float>(normal.z)};
                for (int k = 0; k < 9; ++k) {
                    values[3 + k] = static_cast<float>(t[k]);
                }
                char* record = block.data() + filled;
                std::memcpy(record, values, sizeof values);
                // Twelve floats fill 48 bytes; the two left are the STL record's attribute field.
                // They must be cleared because the block is reused.
                std::memset(record + sizeof values, 0, kRecord - sizeof values);
                filled += kRecord;
                // Also flushes after the last triangle, when the block is seldom full: 1500
                // triangles go out as 1024 records (51200 bytes) and then 476 (23800 bytes). With
                // a count of zero only the header and the count are written.
                if (filled == block.size() || i + 1 == count) {
                    ok = writeBytes(out, block.data(), filled);
                    filled = 0;
                }
            }
            return ok;
        },
        error);
}

// Frees the simulation on every way out of the caller. A copy would delete the same handle twice,
// so keep it a single local object.
struct Simulation {
    int handle = XQSimulation_createOperation(0);
    ~Simulation() {
        if (handle > 0) {
            XQSimulation_deleteOperation(handle);
        }
    }
};

}  // namespace

bool writeStockAfterMachining(const std::vector<int32_t>& operations, const std::string& path,
                              std::string& error) {
    const mastercam::op_group* group = mastercam::GroupsMachineGroup(nullptr);
    if (group == nullptr || group->stock_kind != mastercam::STOCK_BOX) {
        error = "the part has no box stock";
        return false;
    }
    // The bounds start inside out, so the first outline point replaces both and the order of the
    // points does not matter.
    double minimum[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double maximum[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& point : group->outline) {
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = std::min(minimum[axis], point[axis]);
            maximum[axis] = std::max(maximum[axis], point[axis]);
        }
    }
    Simulation simulation;
    if (simulation.handle <= 0 || XQSimulation_setStockBox(simulation.handle, minimum, maximum) != 0) {
        error = "the simulation does not take the stock box";
        return false;
    }
    // The stock's top thinned to 0.02 mm rather than every cell's column: a
    // twentieth of the triangles for the same volume.
    XQSimulation_setParameterDouble(simulation.handle, XQ_SIMULATION_SURFACE_TOLERANCE, kStockTolerance);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // One operation's moves at a time: the simulation keeps its own copy.
    MoveCollector moves;
    for (int32_t id : operations) {
        if (!playNci(id, moves, error)) {
            return false;
        }
        for (MoveCollector::Section& section : moves.sections) {
            // A section without moves, such as one begun and followed directly by another, is not
            // added.
            if (section.segments.empty()) {
                continue;
            }
            const int number = XQSimulation_addSection(simulation.handle, identity, 0);
            // The record only points at the section's segments, so these must stay unchanged until
            // the path has been added.
            XQSimulationPath pathRecord{section.segments.data(),
                                        static_cast<uint32_t>(section.segments.size()), 0, 0, 0};
            if (number < 0 || XQSimulation_setSectionTool(simulation.handle, number, &section.tool, 0) != 0 ||
                XQSimulation_addSectionPath(simulation.handle, number, &pathRecord, 0) != 0) {
                error = "the simulation does not take the moves";
                return false;
            }
        }
        // Without this the next operation would add these sections again. The collector's current
        // tool is kept, and applies until the next setTool.
        moves.sections.clear();
    }
    char message[512] = {};
    if (XQSimulation_verifyParameters(simulation.handle, message, sizeof message) != 0 ||
        XQSimulation_process(simulation.handle, 0) != 0) {
        // Asked again for its message, because a failing process call returns only a code.
        XQSimulation_verifyParameters(simulation.handle, message, sizeof message);
        error = message;
        return false;
    }
    XQTriangles triangles{};
    if (XQSimulation_getOutputTriangles(simulation.handle, &triangles) != 0) {
        error = "the simulation gave no stock";
        return false;
    }
    if (!writeBinaryStl(path, triangles.triangles, triangles.count, error)) {
        return false;
    }
    return true;
}

}  // namespace qorhost
