/*
 * Keeps the table from strategy number to factory and supplies the default steps and shared checks
 * that strategies build on. Strategy units add their factories while static objects are
 * initialised; createStrategy later looks a number up and makes a new object from it. The
 * verification helpers append texts to the caller's list instead of throwing, so one verify can
 * gather several problems.
 */
#include "standins/xqkernel/Strategy.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/FormatPrintf.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

namespace {

// The mutex guards `factories`; each function that touches the map locks it first.
struct Registry {
    std::mutex mutex;
    std::map<int, StrategyFactory> factories;
};

// Built on first use, so strategy units may register from their static initialisers.
Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

// The pointers lead into the job's own `contours`, so they hold only while the job lives and that
// vector is not changed.
std::vector<const InputContour*> StrategyJob::contoursOf(int type) const {
    std::vector<const InputContour*> found;
    for (const InputContour& c : contours)
        if (c.type == type)
            found.push_back(&c);
    return found;
}

const Mesh* StrategyJob::surface(int type) const {
    const Surface* found = findSurface(type);
    return found ? &found->mesh() : nullptr;
}

// A missing entry, a null pointer and a surface without triangles all come back as null, so
// callers need one test. The job keeps ownership.
const Surface* StrategyJob::findSurface(int type) const {
    auto it = surfaces.find(type);
    if (it == surfaces.end() || !it->second || it->second->empty())
        return nullptr;
    return it->second.get();
}

bool Strategy::usesCutter() const { return true; }

void Strategy::order(const StrategyJob&, StrategyRun&, cam::Toolpath&) {}

void Strategy::link(const StrategyJob&, StrategyRun&, cam::Toolpath&) {}

bool Strategy::tilts(const StrategyJob&) const { return false; }

void Strategy::tilt(const StrategyJob&, StrategyRun&, cam::Toolpath&) {}

Mesh Strategy::outputTriangles() const { return {}; }

bool registerStrategy(int number, StrategyFactory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // emplace leaves an existing entry alone and reports false, so the first registration of a
    // number stays.
    return r.factories.emplace(number, std::move(factory)).second;
}

std::unique_ptr<Strategy> createStrategy(int number) {
    StrategyFactory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(number);
        if (it == r.factories.end())
            return nullptr;
        // The factory is copied under the lock and called after its release, so a factory that
        // itself uses the registry does not deadlock on the mutex.
        factory = it->second;
    }
    return factory();
}

bool isStrategySupported(int number) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.count(number) != 0;
}

void requirePositive(double value, const char* what, std::vector<std::string>& problems) {
    // Written as a negation so that NaN, for which every comparison is false, is refused here too.
    // Positive infinity passes this test and is caught by the next.
    if (!(value > 0))
        problems.push_back(std::string(what) + " must be greater than 0");
    else if (!std::isfinite(value))
        problems.push_back(std::string(what) + " must be finite");
}

void requirePartSurface(const StrategyJob& job, std::vector<std::string>& problems) {
    // Asks findSurface, since surface() may have to build a copy of the corners in doubles just to
    // be tested for null.
    if (!job.findSurface(XQ_INPUT_SURFACE_TYPE_ORIGINAL))
        problems.push_back("No readable part surface was loaded");
}

void explainEntries(const StrategyJob& job, StrategyRun& run, const cam::Toolpath* passes) {
    const StrategyParameters& p = job.parameters;
    // The numbers in the C locale whatever the host's.
    if (p.rampAngleReplaced()) {
        run.warning(formatPrintf("The ramp angle %g degrees cannot ramp: the entries ramp at %g degrees",
                                 p.rampMaxAngle, p.entryRampAngle()));
    }
    constexpr int kHelixRampType = 4;
    // Without passes there is nothing to count, so a caller that gives none gets the angle warning
    // at most.
    if (passes == nullptr || p.rampType != kHelixRampType) {
        return;
    }
    size_t helices = 0;
    size_t ramps = 0;
    for (const cam::Pass& pass : *passes) {
        helices += pass.kind == cam::kHelixRamp ? 1 : 0;
        ramps += pass.kind == cam::kProfileRamp || pass.kind == cam::kRamp ? 1 : 0;
    }
    if (ramps > 0) {
        // The smaller end is capped at the maximum: 10 and 4 read "10 mm down to 4 mm", while a
        // minimum of 12 with a maximum of 10 reads "10 mm down to 10 mm".
        run.warning(formatPrintf(
            "No helix of %g mm down to %g mm across fits where %s: %s along the cut instead",
            p.rampHelixMaxDiameter, std::min(p.rampHelixMaxDiameter, p.rampMinDiameter),
            helices > 0 ? "some entries are" : "the entries are", helices > 0 ? "those ramp" : "they ramp"));
    }
}

void requireContours(const StrategyJob& job, std::initializer_list<int> types,
                     std::vector<std::string>& problems) {
    // One contour of a listed type with at least one move is enough; contours without moves do not
    // count.
    for (const InputContour& c : job.contours)
        for (int t : types)
            if (c.type == t && !c.moves.empty())
                return;
    problems.push_back("No machining contour was given");
}

}  // namespace xqk
