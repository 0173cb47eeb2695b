#pragma once
// One computation of the toolpath kernel: its inputs, parameters, run and
// results. XQKernelInterface is the implementation over the kernel library.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "qor/kernel/KernelUtility.h"

class KernelClass {
public:
    virtual ~KernelClass() = default;

    virtual bool CreateOperation(const Parameters& parameters, int32_t jobNumber) = 0;
    // Why the last CreateOperation answered false, as the run reports it;
    // empty when it did not fail or the computation cannot tell.
    virtual std::u16string GetCreationFailure() const { return std::u16string(); }
    virtual bool SetParameters(const Parameters& parameters, double restOffset, const BoundingBox3D& box,
                               int32_t unitIndex) = 0;
    virtual bool LoadStl(unsigned surfaceType, const std::u16string& path) = 0;
    virtual bool AddToolpath(const std::vector<KernelUtility::ToolpathSegment>& toolpath,
                             double tolerance) = 0;
    // Drive curves and guide-curve pairs.
    virtual bool AddMachiningBoundary(const std::vector<Polyline3D>& curves, double tolerance) = 0;
    // The same for tilt curves.
    virtual bool AddTiltCurves(const std::vector<Polyline3D>& curves, double tolerance) = 0;
    virtual bool AddMachiningBoundary(const std::list<Boundary2D>& boundaries, bool contact, double tolerance,
                                      int32_t& invalidCount) = 0;
    virtual bool AddStockBoundary(const std::list<Boundary2D>& boundaries, double tolerance) = 0;
    virtual bool AddPredrillPositions(const std::vector<Vector3D>& positions, int32_t kind,
                                      int32_t& invalidCount) = 0;
    virtual bool SetFixedZlevels(const std::vector<double>& levels) = 0;
    virtual bool VerifyParameters(std::string& message) = 0;
    virtual bool GenerateToolpath() = 0;
    virtual void GetState(int32_t& state) = 0;
    virtual bool GetToolpath(std::vector<KernelUtility::ToolpathSegment>& segments) = 0;
    virtual double GetProgress() = 0;
    virtual void Control() = 0;
    virtual std::vector<std::string> GetErrors() = 0;
    virtual std::vector<std::string> GetWarnings() = 0;
};
