/*
 * Guards and traces the calls of one toolpath computation. An operation is created first, then fed
 * with geometry and parameters, verified, started and polled until it is done, and only then is
 * its toolpath handed out. The flags in Kernel carry this order: a step records its success there
 * and later steps test it, answering false or KernelStopped when they come too early. Most calls
 * go through traced, which writes a line before and after the kernel's own call.
 */
#include "qor/kernel/KernelUtility.h"

#include "qor/kernel/KernelClass.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"

namespace KernelUtility {

namespace {

// Traces the call, makes it when the operation was created and traces its result.
template <class Call>
bool traced(Kernel& kernel, const char* before, const char* after, Call call) {
    // A refused call leaves no trace line and never runs the callable, so output arguments such as
    // invalidCount or message keep what the caller put in them.
    if (!kernel.created) {
        return false;
    }
    // Both texts are used as formats: before must hold no conversion, and after exactly one %d for
    // the result.
    traceLog(TRACE_KERNEL, before);
    bool result = call(*kernel.kernel);
    traceLog(TRACE_KERNEL, after, result ? 1 : 0);
    return result;
}

}  // namespace

Kernel::Kernel() : kernel(std::make_unique<XQKernelInterface>()) {}

// Takes over the implementation, which lives as long as this Kernel. The functions below
// dereference it without a test, hence the rule that it is not null.
Kernel::Kernel(std::unique_ptr<KernelClass> implementation) : kernel(std::move(implementation)) {}

// Defined here because the header only declares KernelClass, and unique_ptr needs the complete
// type to delete it.
Kernel::~Kernel() = default;

// Has to come first, as it sets the flag the guarded calls below depend on. It does not reset
// verified, started or done, so a Kernel serves one computation and is not reused for the next.
bool createOperation(Kernel& kernel, const Parameters& parameters, int32_t jobNumber) {
    kernel.jobNumber = jobNumber;
    kernel.created = kernel.kernel->CreateOperation(parameters, jobNumber);
    traceLog(TRACE_KERNEL, "OperationCreated %d\n", kernel.created ? 1 : 0);
    return kernel.created;
}

bool loadStl(Kernel& kernel, unsigned surfaceType, const std::u16string& path) {
    // Tested here as well as in traced, so that a refused call leaves stlLoaded as it was. The
    // flag only records the outcome; no other function here requires a loaded STL.
    if (!kernel.created) {
        return false;
    }
    kernel.stlLoaded = traced(kernel, "Kernel->LoadStl(STLfile);\n", "STLWasLoaded %d\n\n",
                              [&](KernelClass& k) { return k.LoadStl(surfaceType, path); });
    return kernel.stlLoaded;
}

bool addMachiningBoundary(Kernel& kernel, const std::vector<Polyline3D>& curves, double tolerance) {
    return traced(kernel, "Kernel->AddMachiningBoundary(Boundaries)\n", "MachiningBoundary Ok %d\n\n",
                  [&](KernelClass& k) { return k.AddMachiningBoundary(curves, tolerance); });
}

bool addTiltCurves(Kernel& kernel, const std::vector<Polyline3D>& curves, double tolerance) {
    return traced(kernel, "Kernel->AddMachiningBoundary(Boundaries)\n", "MachiningBoundary Ok %d\n\n",
                  [&](KernelClass& k) { return k.AddTiltCurves(curves, tolerance); });
}

// A false result can mean a refused call or a failed one; invalidCount is handed to the kernel
// only when the operation exists.
bool addMachiningBoundary(Kernel& kernel, const std::list<Boundary2D>& boundaries, bool contact,
                          double tolerance, int32_t& invalidCount) {
    return traced(
        kernel, "Kernel->AddMachiningBoundary(Boundaries)\n", "MachiningBoundary Ok %d\n\n",
        [&](KernelClass& k) { return k.AddMachiningBoundary(boundaries, contact, tolerance, invalidCount); });
}

bool addStockBoundary(Kernel& kernel, const std::list<Boundary2D>& boundaries, double tolerance) {
    return traced(kernel, "Kernel->AddStockBoundary(Boundaries)\n", "StockBoundary Ok %d\n\n",
                  [&](KernelClass& k) { return k.AddStockBoundary(boundaries, tolerance); });
}

bool addPredrillPositions(Kernel& kernel, const std::vector<Vector3D>& positions, int32_t kind,
                          int32_t& invalidCount) {
    return traced(kernel, "Kernel->AddPredrillPositions(Positions)\n", "PositionsOk Ok %d\n\n",
                  [&](KernelClass& k) { return k.AddPredrillPositions(positions, kind, invalidCount); });
}

bool setFixedZlevels(Kernel& kernel, const std::vector<double>& levels) {
    return traced(kernel, "Kernel->SetFixedZlevels(Positions)\n", "PositionsOk Ok %d\n\n",
                  [&](KernelClass& k) { return k.SetFixedZlevels(levels); });
}

bool addToolpath(Kernel& kernel, const std::vector<ToolpathSegment>& toolpath, double tolerance) {
    return traced(kernel, "Kernel->AddToolpath(tolpath, tolerance)\n", "Toolpath Ok %d\n\n",
                  [&](KernelClass& k) { return k.AddToolpath(toolpath, tolerance); });
}

// True means that the parameters were handed over, not that they are valid; that answer comes from
// verifyParameters. There is no result to trace, so the call does without traced.
bool setParameters(Kernel& kernel, const Parameters& parameters, double restOffset, const BoundingBox3D& box,
                   int32_t unitIndex) {
    if (!kernel.created) {
        return false;
    }
    traceLog(TRACE_KERNEL, "Kernel->SetParameters(QorPrm)\n");
    kernel.kernel->SetParameters(parameters, restOffset, box, unitIndex);
    return true;
}

bool verifyParameters(Kernel& kernel, std::string& message) {
    if (!kernel.created) {
        return false;
    }
    // Stored on failure too, so a later failed check closes the way to generateToolpath again.
    kernel.verified = traced(kernel, "Kernel->VerifyParameters()\n", "ParametersVerified Ok %d\n\n",
                             [&](KernelClass& k) { return k.VerifyParameters(message); });
    return kernel.verified;
}

bool generateToolpath(Kernel& kernel) {
    // Without a successful verifyParameters the kernel is not started, and started keeps its
    // value.
    if (!kernel.created || !kernel.verified) {
        return false;
    }
    kernel.started = traced(kernel, "Kernel->GenerateToolpath()\n", "KernelStarted %d\n\n",
                            [](KernelClass& k) { return k.GenerateToolpath(); });
    return kernel.started;
}

void getState(Kernel& kernel, int32_t& state) {
    // After a failed or refused start the caller reads KernelStopped, so a polling loop can end
    // instead of waiting for a run that does not exist.
    if (!kernel.created || !kernel.started) {
        state = KernelStopped;
        return;
    }
    kernel.kernel->GetState(state);
    // The only place that sets done. A caller must therefore poll until it has seen KernelDone
    // before getToolpath will answer; the flag then stays set.
    if (state == KernelDone) {
        kernel.done = true;
    }
}

bool getToolpath(Kernel& kernel, std::vector<ToolpathSegment>& segments) {
    if (!kernel.done) {
        return false;
    }
    return traced(kernel, "Kernel->GetToolpath(Toolpath)\n", "ToolpathGenerated %d\n\n",
                  [&](KernelClass& k) { return k.GetToolpath(segments); });
}

// This call and the three below go straight to the implementation without testing created, so
// messages can also be asked for after a failed createOperation.
double getProgress(Kernel& kernel) { return kernel.kernel->GetProgress(); }

void control(Kernel& kernel) { kernel.kernel->Control(); }

std::vector<std::string> getErrors(Kernel& kernel) { return kernel.kernel->GetErrors(); }

std::vector<std::string> getWarnings(Kernel& kernel) { return kernel.kernel->GetWarnings(); }

}  // namespace KernelUtility
