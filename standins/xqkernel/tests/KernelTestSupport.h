#pragma once
// Small helpers of the kernel tests: a temporary folder, STL files, reading
// every pass of an operation through the C functions.

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "standins/xqkernel/XQKernel.h"

namespace xqk::test {

struct PassCopy {
    int kind = 0;
    std::vector<XQSegment> segments;
};

// Every output pass through getNumberOfOutputPasses and getOutputPass.
std::vector<PassCopy> readPasses(int operation);
// Every message of getError (or getWarning).
std::vector<std::string> readMessages(int operation, bool errors);
// The z values of every segment, in order.
std::vector<double> zValues(const std::vector<PassCopy>& passes);

std::u16string widen(const std::filesystem::path& path);
// An ASCII STL of one triangle.
void writeTriangleSTL(const std::filesystem::path& path);

// A drilling operation: radius 3, tolerance 0.01, clearance 50, retract 10, a drill
// bottom 5 below each position and
// predrill positions at (10 i, 0, 0) for i = 0 .. count - 1.
int makeDrilling(int count);

// Polls until the state is not one of the computing states or `ms` passed.
int waitWhileComputing(int operation, int ms);

// A dome of radius 10 on a square plate 30 wide, as ASCII STL.
void writeDome(const std::filesystem::path& path);
// An operation of the strategy with the real and integer parameters written.
int makeOperation(int strategy, std::initializer_list<std::pair<int, double>> reals,
                  std::initializer_list<std::pair<int, int>> ints);
// Loads the STL file as the part surface.
void loadPart(int op, const std::filesystem::path& stl);
// A closed square contour of lines at Z 0, of the contour type.
void addSquare(int op, double x0, double y0, double x1, double y1, bool ccw,
               int type = XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY);
// The pass kinds found.
std::set<int> kinds(const std::vector<PassCopy>& passes);
// The text verifyParameters answers, empty when the operation can run.
std::string verifyText(int op);

}  // namespace xqk::test
