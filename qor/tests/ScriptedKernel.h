#pragma once
// A kernel computation that a test scripts: it answers the states the script
// gives poll by poll, refuses the inputs the script says, and records every
// call that hands something over; and a regeneration that runs its kernel jobs
// on it (or, when told, on the kernel library) and records its NCI output
// stage instead of writing NCI.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "geometry/Boundary2D.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Polyline3D.h"
#include "qor/kernel/KernelClass.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/Regenerate.h"

struct KernelScript {
    // The state of a poll from its index (0 first) and the number of stop
    // requests so far; Done at once unless set.
    std::function<int32_t(int32_t poll, int32_t stops)> state = [](int32_t, int32_t) {
        return int32_t{KernelUtility::KernelDone};
    };
    bool created = true;
    bool verified = true;
    std::string verification;
    bool levelsTaken = true;
    bool positionsTaken = true;
    // Answers of the 2D boundary calls in turn (true once they run out), and
    // the invalid boundaries each of them adds.
    std::vector<bool> boundariesTaken;
    int32_t invalidPerBoundaryCall = 0;
    bool curvesTaken = true;
    bool stockTaken = true;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<KernelUtility::ToolpathSegment> toolpath;

    // What was handed over, one line per call ("stl 0 <path>", "positions 1 3", ...).
    std::vector<std::string> calls;
    int32_t polls = 0;
    int32_t stops = 0;
    bool toolpathRead = false;
    Parameters parameters;
    double restData = 0;
    BoundingBox3D box;
};

class ScriptedKernel final : public KernelClass {
public:
    explicit ScriptedKernel(KernelScript& script) : s_(script) {}

    bool CreateOperation(const Parameters&, int32_t) override { return s_.created; }
    bool SetParameters(const Parameters& parameters, double restData, const BoundingBox3D& box,
                       int32_t) override {
        s_.parameters = parameters;
        s_.restData = restData;
        s_.box = box;
        return true;
    }
    bool LoadStl(unsigned kind, const std::u16string& path) override {
        s_.calls.push_back("stl " + std::to_string(kind) + " " + toUTF8(path));
        return true;
    }
    bool AddToolpath(const std::vector<KernelUtility::ToolpathSegment>&, double) override { return true; }
    bool AddMachiningBoundary(const std::vector<Polyline3D>& curves, double) override {
        s_.calls.push_back("curves " + std::to_string(curves.size()));
        return s_.curvesTaken;
    }
    bool AddTiltCurves(const std::vector<Polyline3D>& curves, double) override {
        s_.calls.push_back("tilt curves " + std::to_string(curves.size()));
        return s_.curvesTaken;
    }
    bool AddMachiningBoundary(const std::list<Boundary2D>& boundaries, bool contact, double,
                              int32_t& invalidCount) override {
        s_.calls.push_back(std::string(contact ? "contact " : "machining ") +
                           std::to_string(boundaries.size()));
        invalidCount += s_.invalidPerBoundaryCall;
        const size_t call = boundaryCalls_++;
        return call >= s_.boundariesTaken.size() || s_.boundariesTaken[call];
    }
    bool AddStockBoundary(const std::list<Boundary2D>& boundaries, double) override {
        s_.calls.push_back("stock " + std::to_string(boundaries.size()));
        return s_.stockTaken;
    }
    bool AddPredrillPositions(const std::vector<Vector3D>& positions, int32_t kind, int32_t&) override {
        s_.calls.push_back("positions " + std::to_string(kind) + " " + std::to_string(positions.size()));
        return s_.positionsTaken;
    }
    bool SetFixedZlevels(const std::vector<double>& levels) override {
        s_.calls.push_back("levels " + std::to_string(levels.size()));
        return s_.levelsTaken;
    }
    bool VerifyParameters(std::string& message) override {
        message = s_.verification;
        return s_.verified;
    }
    bool GenerateToolpath() override { return true; }
    void GetState(int32_t& state) override { state = s_.state(s_.polls++, s_.stops); }
    bool GetToolpath(std::vector<KernelUtility::ToolpathSegment>& segments) override {
        s_.toolpathRead = true;
        segments = s_.toolpath;
        return true;
    }
    double GetProgress() override { return 0.5; }
    void Control() override { ++s_.stops; }
    std::vector<std::string> GetErrors() override { return s_.errors; }
    std::vector<std::string> GetWarnings() override { return s_.warnings; }

private:
    KernelScript& s_;
    size_t boundaryCalls_ = 0;
};

class ScriptedRun : public Regenerate {
public:
    using Regenerate::Regenerate;

    std::unique_ptr<KernelClass> createKernel() override {
        ++kernels;
        if (onKernelLibrary) {
            return Regenerate::createKernel();
        }
        return std::make_unique<ScriptedKernel>(script);
    }
    void writeNCI() override {
        stages.push_back("writeNCI");
        segmentsAtOutput = chain.kernelToolpath.size();
        if (onWriteNCI) {
            onWriteNCI();
        }
    }
    void replayToolpathCache() override {
        stages.push_back("replayToolpathCache");
        if (!replaySucceeds) {
            addErrorMessage(u"Failed to generate toolpath from cache.");
        }
    }

    KernelScript script;
    bool onKernelLibrary = false;
    bool replaySucceeds = true;
    int32_t kernels = 0;
    std::vector<std::string> stages;
    size_t segmentsAtOutput = 0;
    std::function<void()> onWriteNCI;
};

// The texts of the run's messages of one kind, in order.
inline std::vector<std::u16string> messageTexts(const Regenerate& run, int32_t kind) {
    std::vector<std::u16string> texts;
    for (const QueuedMessage& message : run.getMessageHistory()) {
        if (message.kind == kind) {
            texts.push_back(message.text);
        }
    }
    return texts;
}
