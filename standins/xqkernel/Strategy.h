#pragma once
// What one toolpath strategy of the kernel is, and how it joins the kernel.
//
// A strategy is one unit: a file pair (or a .cpp alone) in this folder that
// derives from Strategy and registers a factory under its kernel strategy
// number at load time:
//
//     namespace {
//     class Drilling final : public xqk::Strategy { ... };
//     const bool registered = xqk::registerStrategy(35, [] {
//         return std::unique_ptr<xqk::Strategy>(std::make_unique<Drilling>());
//     });
//     }
//
// Every .cpp of this folder is linked into the kernel, so nothing else needs
// to change. For each run the kernel makes a fresh strategy object and hands
// it a StrategyJob: the parameters read once into a StrategyParameters, every
// parameter as written (ParameterStore, for numbers the struct does not
// carry), the holder sections, the input contours, and the loaded surfaces as
// triangle soups. The job is a snapshot: calls on the operation during the run
// do not change it.
//
// The run goes Generating → Ordering → Linking → Done, with Tilting before
// Done for a strategy whose `tilts` answers true; the steps below are called
// in that order on the operation's thread. `generate` reports its
// progress (0 to 1) and must call `StrategyRun::throwIfStopped` (or test
// `stopRequested`) at least once per pass or raster line. It may use threads
// of its own but must have joined them before it returns or throws. A failure
// is thrown as KernelError (or any std::exception): the operation then stands
// Stopped with the text as its error. Output is passes of moves in millimetres
// (cam::Pass: a kind, and moves of a segment type, an end point and a centre or
// tool axis); the first move of the first pass starts from nowhere, so the
// toolpath begins with a rapid pass to a safe height.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "standins/xqkernel/ParameterStore.h"
#include "standins/xqkernel/StrategyParameters.h"
#include "standins/xqkernel/Surface.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk {

// One piece of the tool's shaft or holder: kind 0 plain shaft, 1 shaft piece, 2 holder piece.
struct HolderSection {
    double height = 0;
    double endRadius = 0;
    double startRadius = 0;
    int kind = 0;
};

// An input contour as given: its first move is the start point.
struct InputContour {
    int type = 0;
    double tolerance = 0;
    std::vector<cam::Move> moves;
};

struct StrategyJob {
    int strategy = 0;
    StrategyParameters parameters;
    ParameterStore store;
    std::vector<HolderSection> holder;
    // In the order added, every type.
    std::vector<InputContour> contours;
    // The triangles of every readable file of a surface type, merged.
    std::map<int, std::shared_ptr<const Surface>> surfaces;

    // The contours of one type, in order.
    std::vector<const InputContour*> contoursOf(int type) const;
    // The corners of a surface type in doubles, made on the first call for a
    // surface kept in floats. Null when no readable file of the type was
    // loaded or it holds no triangle.
    const Mesh* surface(int type) const;
    // The same surface as kept, for a computation that reads its corners
    // where they lie; null when surface(type) is.
    const Surface* findSurface(int type) const;
};

// Thrown by a strategy that cannot compute: the text becomes the operation's error.
class KernelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by throwIfStopped; the kernel returns the operation to Ready.
struct RunStopped {};

// The strategy's view of a running computation. Safe to call from any thread.
class StrategyRun {
public:
    virtual bool stopRequested() const = 0;
    void throwIfStopped() const {
        if (stopRequested())
            throw RunStopped{};
    }
    // Fraction of the current step done, 0 to 1.
    virtual void progress(double fraction) = 0;
    // A warning for the add-in (at most 1,023 bytes are kept).
    virtual void warning(const std::string& text) = 0;

protected:
    ~StrategyRun() = default;
};

class Strategy {
public:
    virtual ~Strategy() = default;

    // Adds a text for each thing that stands in the way of a run. The kernel
    // has checked the cutter radius (when the strategy uses a cutter), the
    // tolerance and the loaded files.
    virtual void verify(const StrategyJob& job, std::vector<std::string>& problems) const = 0;
    // False for a computation that needs no cutter; by default true.
    virtual bool usesCutter() const;
    // The passes of the toolpath (state Generating).
    virtual cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) = 0;
    // Puts the passes in machining order (state Ordering); by default as they come.
    virtual void order(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes);
    // Joins the passes with rapids, leads and ramps (state Linking); by default nothing.
    virtual void link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes);
    // True when the run passes through the Tilting state; by default false.
    virtual bool tilts(const StrategyJob& job) const;
    // Sets the tool axes of the linked passes (state Tilting); called only when `tilts` says so.
    virtual void tilt(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes);
    // Triangles the computation answers besides its passes, three corners each;
    // read once the run has ended well. By default none.
    virtual Mesh outputTriangles() const;
};

using StrategyFactory = std::function<std::unique_ptr<Strategy>()>;

// Registers the factory of a kernel strategy number; false (and nothing
// changes) when the number already has one.
bool registerStrategy(int number, StrategyFactory factory);
// Null when no strategy has the number.
std::unique_ptr<Strategy> createStrategy(int number);
bool isStrategySupported(int number);

// Verification helpers for strategies; the texts are the kernel's.
// requirePositive refuses a value not above 0, and an infinite one with a text of its own.
void requirePositive(double value, const char* what, std::vector<std::string>& problems);
void requirePartSurface(const StrategyJob& job, std::vector<std::string>& problems);
// Warns of entries that are not what was asked for: a ramp angle that cannot
// ramp (replaced by StrategyParameters::entryRampAngle), and, given the passes
// made, helix entries that found no room and ramp along the cut instead.
void explainEntries(const StrategyJob& job, StrategyRun& run, const cam::Toolpath* passes = nullptr);
void requireContours(const StrategyJob& job, std::initializer_list<int> types,
                     std::vector<std::string>& problems);

}  // namespace xqk
