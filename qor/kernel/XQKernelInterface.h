#pragma once
// A kernel computation over the kernel library, loaded for this object alone
// from the kernel folders by absolute path and released with it. Without a
// loaded library every call fails cleanly: false, empty or nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/NCTool.h"
#include "qor/kernel/KernelClass.h"
#include "qor/parameters/Strategy.h"

struct XQSegment;
class KernelParameterWriter;

// The file name of the kernel library in a kernel folder.
inline constexpr const char* kKernelLibraryName = "libXQKernel.so";

// The kernel strategy that computes a strategy, without the refinements that
// depend on the parameters; 0 for a strategy the kernel does not know.
int32_t getKernelStrategy(Strategy::Type strategy);
// The kernel's tool type of a tool kind; 0 for kinds it does not know.
int32_t GetToolType(ToolType type);

// Points of the arc from `start` about `centre` to `end` (at most a half turn)
// whose chords stay within `tolerance` of it, both ends included. Only the two
// ends when the tolerance, the radius or the sweep give no finite step.
std::vector<Vector3D> linearizeArc(const Vector3D& start, const Vector3D& centre, const Vector3D& end,
                                   double tolerance);

// What XQKernelInterface::GenerateNCI wrote, by kind of move.
struct NCIMoveCounts {
    int32_t rapidMoves = 0;     // types 0 and 3
    int32_t linearMoves = 0;    // types 1 and 4
    int32_t circularMoves = 0;  // type 2
    int32_t clockwiseArcs = 0;
    int32_t counterClockwiseArcs = 0;
    int32_t xyArcs = 0;
    int32_t yzArcs = 0;
    int32_t xzArcs = 0;
    int32_t rampMoves = 0;  // of the ramps and the predrill entry (move kinds 6, 7, 8, 11)
};

class XQKernelInterface : public KernelClass {
public:
    // Throws NullPointerException when the application context does not exist.
    XQKernelInterface();
    ~XQKernelInterface() override;
    XQKernelInterface(const XQKernelInterface&) = delete;
    XQKernelInterface& operator=(const XQKernelInterface&) = delete;

    // Deletes the operation made before, if any, then makes the new one.
    bool CreateOperation(const Parameters& parameters, int32_t jobNumber) override;
    // Names the library that could not be loaded (each path tried, with the
    // loader's reason), a job number 0, a missing entry point or strategy, or
    // the library's refusal.
    std::u16string GetCreationFailure() const override { return creationFailure_; }
    bool SetParameters(const Parameters& parameters, double restOffset, const BoundingBox3D& box,
                       int32_t unitIndex) override;
    bool LoadStl(unsigned surfaceType, const std::u16string& path) override;
    bool AddToolpath(const std::vector<KernelUtility::ToolpathSegment>& toolpath, double tolerance) override;
    bool AddMachiningBoundary(const std::vector<Polyline3D>& curves, double tolerance) override;
    bool AddTiltCurves(const std::vector<Polyline3D>& curves, double tolerance) override;
    bool AddMachiningBoundary(const std::list<Boundary2D>& boundaries, bool contact, double tolerance,
                              int32_t& invalidCount) override;
    bool AddStockBoundary(const std::list<Boundary2D>& boundaries, double tolerance) override;
    bool AddPredrillPositions(const std::vector<Vector3D>& positions, int32_t kind,
                              int32_t& invalidCount) override;
    bool SetFixedZlevels(const std::vector<double>& levels) override;
    bool VerifyParameters(std::string& message) override;
    bool GenerateToolpath() override;
    void GetState(int32_t& state) override;
    bool GetToolpath(std::vector<KernelUtility::ToolpathSegment>& segments) override;
    double GetProgress() override;
    void Control() override;
    std::vector<std::string> GetErrors() override;
    std::vector<std::string> GetWarnings() override;

    // Saves the job, then computes on the calling thread until the computation
    // has ended; true when the library answers success for the run.
    bool Run();
    // The output with one vector of records per pass that could be read, each
    // opened by a rapid move to its first point (unless that is a 5-axis move).
    bool GetToolpath(std::vector<std::vector<KernelUtility::ToolpathSegment>>& passes);
    // The output triangles, nine coordinates each (three corners).
    std::vector<std::array<double, 9>> GetOutputTriangles();
    // A writer of single, traced kernel parameters into the operation; without
    // a library or an operation its writes reach nothing.
    KernelParameterWriter getParameterWriter() const;
    // One boundary as a curve contour, converted as the machining boundaries
    // are; false when the kernel refuses it.
    bool AddBoundaryAsCurve(const Boundary2D& boundary, double tolerance);

    // Writes the segments as they are (no unit change, no filtering) into the
    // NCI of the host operation `operationId` as one section, adds them to
    // `counts` and empties the vector. A segment type other than 0 to 4 is
    // left out. False, with the vector kept, when the host refuses a record.
    static bool GenerateNCI(int32_t operationId, std::vector<KernelUtility::ToolpathSegment>& segments,
                            NCIMoveCounts& counts);

    bool isLoaded() const { return loaded_; }
    int32_t getOperationId() const { return operationId_; }
    int32_t getJobNumber() const { return jobNumber_; }
    int32_t getKernelStrategy() const { return kernelStrategy_; }
    bool areDrillPositionsGiven() const { return drillPositionsGiven_; }

private:
    struct Functions;

    // True when the library is loaded and the operation exists.
    bool ready() const;
    // Asks the library to write the whole job into the temporary folder under
    // the name of the job number; throws NullPointerException without the
    // application context.
    void saveJob();
    bool runWith(int (*call)(int), const char* caption);
    // The output passes, 0 without output or without a library.
    unsigned countOutputPasses();
    // An output record of the pass kind: its move kind and feed.
    KernelUtility::ToolpathSegment passRecord(int32_t passKind) const;
    std::vector<std::string> readMessages(int (*call)(int, char*, int), const char* caption);
    int32_t addContour(int32_t type, const std::vector<XQSegment>& segments, double tolerance);
    bool addBoundaries(const std::list<Boundary2D>& boundaries, int32_t contourType, bool stock,
                       double tolerance, int32_t* invalidCount);
    bool addCurves(const std::vector<Polyline3D>& curves, int32_t contourType, double tolerance);

    int32_t reserved_ = 0;
    void* library_ = nullptr;
    std::unique_ptr<Functions> functions_;
    bool loaded_ = false;
    // Why the library was not loaded; why the last CreateOperation failed.
    std::u16string loadFailure_;
    std::u16string creationFailure_;
    std::string parameterRefusal_;
    bool drillPositionsGiven_ = false;
    int32_t operationId_ = -1;
    int32_t jobNumber_ = 0;
    int32_t kernelStrategy_ = 0;
    double plungeFeed_ = 0;
    double cuttingFeed_ = 0;
    double retractionFeed_ = 0;
    double arcTolerance_ = 0.01;
};
