#pragma once
// Writes one operation's parameter set into the numbered parameters of a kernel
// operation: the writes common to every strategy, then those of the kernel
// strategy, each traced on the kernel trace as its value and the parameter's
// name. The kernel works in millimetres: lengths are multiplied by the unit
// factor, angles, counts and ratios pass unchanged. Nothing the kernel answers
// is looked at. A parameter the set lacks is written with its built-in value
// for the set's strategy and unit (findBuiltInParameter), traced as such, so
// that a set of a strategy whose built-in lists leave it out still reaches the
// kernel whole; the set itself is not changed.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/NCTool.h"
#include "geometry/Unit.h"

class BoundingBox3D;
class Parameters;
struct Parameter;
enum class ParameterID : int32_t;
struct XQHolderSection;

class KernelParameterWriter {
public:
    // The kernel library's calls the writer makes.
    struct Calls {
        void (*setParameterInt)(int, int, int) = nullptr;
        void (*setParameterDouble)(int, int, double) = nullptr;
        int (*setParameterPoint3D)(int, int, double, double, double) = nullptr;
        void (*setToolHolder)(int, const XQHolderSection*, int) = nullptr;
    };
    // What the writes leave for reading the output: the tool's feeds in
    // millimetres and the arc tolerance (unchanged when the output filter does
    // not set it).
    struct Output {
        double plungeFeed = 0;
        double cuttingFeed = 0;
        double retractionFeed = 0;
        double arcTolerance = 0;
    };

    KernelParameterWriter(const Calls& calls, int32_t operationId, int32_t kernelStrategy);

    // The whole mapping of `parameters` (unit index 0 inch, 1 millimetre).
    // `restOffset` is in the set's unit; only the two Z values of `box` are used.
    void writeParameters(const Parameters& parameters, double restOffset, const BoundingBox3D& box,
                         int32_t unitIndex, bool drillPositionsGiven, Output& output);

    void writeInteger(int32_t number, int32_t value);
    // A value that is not a finite number is not handed to the kernel: the
    // first one is kept as the writer's refusal.
    void writeReal(int32_t number, double value);
    // Empty unless a real was refused: "The kernel parameter NAME (N) is not a finite number (nan)".
    const std::string& getRefusal() const { return refusal_; }
    void writeBoolean(int32_t number, bool value);
    // The tool's shaft and holder as kernel records: a plain shaft of
    // `plainShaftLength` when that is above 0, then one record per pair of
    // sections (a trailing unpaired section is left out), shaft before holder.
    void setHolder(const std::vector<ToolGeometry::Section>& holderSections,
                   const std::vector<ToolGeometry::Section>& shaftSections, double plainShaftLength,
                   double radiusA, double radiusB);

private:
    void writeCommon(const BoundingBox3D& box, Output& output);
    void writeOutputFilter(Output& output);
    void writeTool();
    void writeLinking(const BoundingBox3D& box);
    void writeLeadsAndRamps();
    void writeStrategy(double restOffset, bool drillPositionsGiven);

    // The recurring groups.
    void writeStock();
    void writeDepth();
    void writeRestTool();
    void writeRestOffset(double restOffset);
    void writeMillingType();
    // int `number` = table[code]; nothing for a code outside the table. True when written.
    bool writeCoded(int32_t number, int32_t code, std::initializer_list<int32_t> table);
    // int 6 from the milling direction: 0 → 1, 1 → 0, 2 → 2, 3 → 4, 4 → 3.
    void writeDirectionTable();
    void writeBeta();
    void writeSteepAreas();
    void writeExtensionAndTrim(bool withExtend);
    void writeSlopeRange();
    void note(const char* text) const;

    // Clearing and contour strategies.
    void writePocket(double restOffset);
    void writeContour(double restOffset);
    void writeSpiralContour(double restOffset);
    void writeAdaptive(double restOffset);
    void writeHorizontal(double restOffset);
    // Finishing strategies.
    void writePencil(double restOffset);
    void writeHybrid(double restOffset);
    void writeParallel(double restOffset);
    void writeRadial(double restOffset);
    void writeSpiral(double restOffset);
    void writeProject(double restOffset);
    void writeScallop(double restOffset);
    void writeParallelRoughing(double restOffset);
    void writeMorph();
    // Swarf, facing and drilling.
    void writeSwarf();
    void writeFacing();
    void writeDrilling(double restOffset, bool drillPositionsGiven, bool variant);

    // Typed reads of the set, the built-in value standing in for a missing entry.
    bool flag(ParameterID id) const;
    int32_t integer(ParameterID id) const;
    double real(ParameterID id) const;
    double length(ParameterID id) const { return real(id) * unitFactor_; }
    Parameter builtIn(ParameterID id) const;

    Calls calls_;
    int32_t operationId_;
    int32_t kernelStrategy_;
    const Parameters* parameters_ = nullptr;
    double unitFactor_ = 1.0;
    Unit unit_ = UNIT_MILLIMETERS;
    bool betaMode_ = false;
    int32_t strategy_ = 0;
    double toolDiameter_ = 0;  // of the scaled tool copy
    std::string refusal_;
};
