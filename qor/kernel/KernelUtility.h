#pragma once
// The regeneration's road to the toolpath kernel: one Kernel per computation,
// whose calls are refused when they come out of order (nothing is handed to the
// kernel before its operation was created, no run before the parameters were
// verified, no output before the kernel reported Done), each traced.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class BoundingBox3D;
class Boundary2D;
class KernelClass;
class Parameters;
class Polyline3D;
class Vector3D;

namespace KernelUtility {

// Processing status of a kernel operation; the numbers are the library's.
enum State : int32_t {
    KernelInactive = 0,
    KernelReady = 1,
    KernelDone = 2,
    KernelPaused = 3,
    KernelStopped = 4,
    KernelGeneratingToolpath = 5,
    KernelOrderingToolpath = 6,
    KernelLinkingToolpath = 7,
    KernelTiltingToolpath = 8,
};

// One move of a computed toolpath.
struct ToolpathSegment {
    // 0 rapid line, 1 feed line, 2 arc, 3 rapid 5-axis line, 4 feed 5-axis line.
    int32_t type = 1;
    // Kernel pass kind + 1; 0 for a kind the add-in does not know.
    int32_t moveKind = 0;
    double x = 0, y = 0, z = 0;
    // Arc centre, or the tool axis of a 5-axis line; else 0.
    double cx = 0, cy = 0, cz = 0;
    double feed = 0;
    // Arc plane: 0 XY, 1 YZ, 2 XZ.
    int32_t plane = 0;
    // 2 clockwise (and lines), 3 counter-clockwise.
    int32_t direction = 2;
};

struct Kernel {
    // Over a new interface to the kernel library.
    Kernel();
    // Over the given computation (never null).
    explicit Kernel(std::unique_ptr<KernelClass> implementation);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    int32_t jobNumber = 0;
    bool created = false;
    bool stlLoaded = false;
    bool verified = false;
    bool started = false;
    bool done = false;
    std::unique_ptr<KernelClass> kernel;
};

bool createOperation(Kernel& kernel, const Parameters& parameters, int32_t jobNumber);
bool loadStl(Kernel& kernel, unsigned surfaceType, const std::u16string& path);
bool addMachiningBoundary(Kernel& kernel, const std::vector<Polyline3D>& curves, double tolerance);
bool addTiltCurves(Kernel& kernel, const std::vector<Polyline3D>& curves, double tolerance);
bool addMachiningBoundary(Kernel& kernel, const std::list<Boundary2D>& boundaries, bool contact,
                          double tolerance, int32_t& invalidCount);
bool addStockBoundary(Kernel& kernel, const std::list<Boundary2D>& boundaries, double tolerance);
bool addPredrillPositions(Kernel& kernel, const std::vector<Vector3D>& positions, int32_t kind,
                          int32_t& invalidCount);
bool setFixedZlevels(Kernel& kernel, const std::vector<double>& levels);
bool addToolpath(Kernel& kernel, const std::vector<ToolpathSegment>& toolpath, double tolerance);
bool setParameters(Kernel& kernel, const Parameters& parameters, double restOffset, const BoundingBox3D& box,
                   int32_t unitIndex);
bool verifyParameters(Kernel& kernel, std::string& message);
bool generateToolpath(Kernel& kernel);
// KernelStopped without asking the kernel before a run was started.
void getState(Kernel& kernel, int32_t& state);
bool getToolpath(Kernel& kernel, std::vector<ToolpathSegment>& segments);
double getProgress(Kernel& kernel);
void control(Kernel& kernel);
std::vector<std::string> getErrors(Kernel& kernel);
std::vector<std::string> getWarnings(Kernel& kernel);

}  // namespace KernelUtility
