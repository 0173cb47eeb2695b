/*
 * Carries one machining job from its stored inputs to a toolpath that callers read back as
 * records. Setters, contours and surface files fill the inputs under one mutex; a start copies
 * them into a job, which is checked and then taken through generating, ordering, linking and, for
 * some strategies, tilting. The finished passes and triangles are put in place before the status
 * turns to done, and the readers answer only in that status. Failures end as texts in the error
 * queue, while a stop returns the operation to ready without one. A second mutex guards starting
 * and joining the worker, so a long computation does not block the setters or the message queues.
 */
#include "standins/xqkernel/Operation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "base/CodePage.h"
#include "standins/xqkernel/ParameterRanges.h"

namespace xqk {

namespace {

constexpr int kBoundaryOffsetStrategy = 8;
constexpr int kFlatTool = 1;
constexpr int kBallTool = 2;

// The strategies that work on the input contours alone: the boundary offset
// and the 2D contour, pocket and adaptive clearing.
bool worksOnContours(int strategy) {
    return strategy == kBoundaryOffsetStrategy || strategy == 1 || strategy == 2 || strategy == 5;
}

// The mask of segment types addContour accepts; a type whose bit is missing here makes the whole
// contour invalid.
constexpr int kSegmentTypes = XQ_TYPE_LINE | XQ_TYPE_HARC | XQ_TYPE_VARC | XQ_TYPE_HELICAL_ARC |
                              XQ_TYPE_LINE_5D_AXIS | XQ_TYPE_LINE_5D_ROTATION;

bool isFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One bit of the known segment types.
bool isSegmentType(int type) {
    // A single bit has nothing in common with itself minus one: 4 & 3 is 0 and passes, 6 & 5 is 4
    // and fails. Zero would pass that test too, so it is excluded first, along with negative
    // values.
    return type > 0 && (type & (type - 1)) == 0 && (type & kSegmentTypes) == type;
}

bool isContourType(int type) {
    return type == XQ_INPUT_CONTOUR_TYPE_CURVE || type == XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY ||
           type == XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY || type == XQ_INPUT_CONTOUR_TYPE_CONTACT_BOUNDARY ||
           type == XQ_INPUT_CONTOUR_TYPE_TILT_CURVE;
}

// A horizontal arc or helix must start and end at one distance from its centre.
bool arcIsConsistent(const Vector3D& from, const cam::Move& m, double tolerance) {
    if (!(m.type & (XQ_TYPE_HARC | XQ_TYPE_HELICAL_ARC)))
        return true;
    // Only x and y count, so a helix may climb between its ends. With the centre at (0, 0), a
    // start at (10, 0) and an end at (0, 10.005), the radii differ by 0.005: accepted at a
    // tolerance of 0.01, refused at 0.001.
    double r0 = std::hypot(from.x - m.centre.x, from.y - m.centre.y);
    double r1 = std::hypot(m.end.x - m.centre.x, m.end.y - m.centre.y);
    // The floor of 1e-6 leaves room for rounding when the contour's tolerance is zero. An arc that
    // ends on its own centre has no radius and is refused even if both distances agree.
    return std::fabs(r0 - r1) <= std::max(tolerance, 1e-6) && r1 > 0;
}

std::string joinTexts(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& t : texts) {
        if (!joined.empty())
            joined += ", ";
        joined += t;
    }
    return limitText(std::move(joined));
}

}  // namespace

std::string limitText(std::string text, size_t limit) {
    if (text.size() <= limit)
        return text;
    // The text is longer than the limit here, so text[cut] exists. With a limit of 5 and four
    // ASCII letters followed by a two-byte character, text[5] is a continuation byte; the cut
    // moves back to 4 and drops the character whole.
    size_t cut = limit;
    // Step back over continuation bytes to the start of the cut sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// The strategy's view of this operation's run.
class Operation::Run final : public StrategyRun {
public:
    explicit Run(Operation& op) : op_(op) {}
    ~Run() = default;

    bool stopRequested() const override { return op_.stop_; }
    void progress(double fraction) override {
        // Written as a negated comparison so that a NaN becomes 0 as well as a negative fraction.
        if (!(fraction >= 0))
            fraction = 0;
        // Places the fraction of one step within the whole run: halfway through ordering, with
        // base 0.8 and span 0.1, the operation shows 0.85.
        op_.progress_ = base_ + span_ * std::min(fraction, 1.0);
    }
    void warning(const std::string& text) override { op_.addWarning(text); }

    void step(int status, double base, double span) {
        op_.status_ = status;
        base_ = base;
        span_ = span;
        op_.progress_ = base;
    }

private:
    Operation& op_;
    double base_ = 0;
    double span_ = 0.8;
};

Operation::Operation(int strategy, std::string name) : strategy_(strategy) {
    inputs_.strategy = strategy;
    inputs_.name = std::move(name);
}

Operation::Operation(JobInputs inputs) : strategy_(inputs.strategy) {
    // Contours and surfaces are taken out before the rest is stored, then go back one by one
    // through addContour and loadSurface. That way they pass the same checks, and each surface
    // gets its entry in surfaces_.
    std::vector<SurfaceInput> surfaces = std::move(inputs.surfaces);
    std::vector<InputContour> contours = std::move(inputs.contours);
    inputs.surfaces.clear();
    inputs.contours.clear();
    inputs_ = std::move(inputs);
    for (size_t i = 0; i < contours.size(); ++i)
        if (addContour(std::move(contours[i])) != XQ_KERNEL_STATUS_OK)
            throw std::invalid_argument("contour " + std::to_string(i) + " is not valid");
    for (SurfaceInput& s : surfaces)
        loadSurface(s.type, std::move(s.path));
}

Operation::~Operation() {
    // The stop has to come before the wait, or the join would last as long as the whole
    // computation. The worker uses this object through its pointer and must have ended before the
    // members go.
    requestStop();
    wait();
}

void Operation::setInt(int number, int value) {
    std::lock_guard lock(mutex_);
    inputs_.parameters.setInt(number, value);
}

void Operation::setDouble(int number, double value) {
    std::lock_guard lock(mutex_);
    inputs_.parameters.setDouble(number, value);
}

void Operation::setPoint(int number, const Vector3D& point) {
    std::lock_guard lock(mutex_);
    inputs_.parameters.setPoint(number, point);
}

void Operation::setZLevels(std::vector<double> levels) {
    std::lock_guard lock(mutex_);
    inputs_.parameters.setZLevels(std::move(levels));
}

void Operation::setHolder(std::vector<HolderSection> sections) {
    std::lock_guard lock(mutex_);
    inputs_.holder = std::move(sections);
}

int Operation::addContour(InputContour contour) {
    // The checks work on the caller's copy and need no lock; the mutex is taken only to store a
    // contour that passed, so a refused one leaves the inputs unchanged.
    if (!isContourType(contour.type))
        return XQ_KERNEL_STATUS_INVALID_CONTOUR;
    Vector3D previous;
    for (size_t i = 0; i < contour.moves.size(); ++i) {
        const cam::Move& m = contour.moves[i];
        if (!isSegmentType(m.type) || !isFinite(m.end) || !isFinite(m.centre))
            return XQ_KERNEL_STATUS_INVALID_CONTOUR;
        // The first segment only places the start point.
        if (i > 0 && !arcIsConsistent(previous, m, contour.tolerance))
            return XQ_KERNEL_STATUS_INVALID_CONTOUR;
        previous = m.end;
    }
    std::lock_guard lock(mutex_);
    inputs_.contours.push_back(std::move(contour));
    return XQ_KERNEL_STATUS_OK;
}

void Operation::loadSurface(int type, std::u16string path) {
    if (type < 0 || type > XQ_INPUT_SURFACE_TYPE_LAST)
        type = XQ_INPUT_SURFACE_TYPE_ORIGINAL;
    // The file is read before the mutex is taken, so a large file does not hold up other calls on
    // this operation.
    LoadedSurface loaded = readSurfaceFile(path);
    std::lock_guard lock(mutex_);
    // Both lists grow under the same lock, because makeJob and verify match a surface with its
    // type and path by index.
    inputs_.surfaces.push_back({type, std::move(path)});
    surfaces_.push_back(std::move(loaded));
}

StrategyJob Operation::makeJob() const {
    std::lock_guard lock(mutex_);
    StrategyJob job;
    job.strategy = strategy_;
    job.parameters = StrategyParameters::read(inputs_.parameters);
    job.store = inputs_.parameters;
    job.holder = inputs_.holder;
    job.contours = inputs_.contours;
    // A strategy that works on the contours alone may come with its tolerance
    // on the contours rather than as a parameter of its own.
    if (worksOnContours(job.strategy) && !(job.parameters.tolerance > 0)) {
        // The largest contour tolerance wins: with 0.01 and 0.05 the job computes with 0.05. If no
        // contour has one above zero, verify reports the tolerance.
        for (const InputContour& contour : job.contours)
            job.parameters.tolerance = std::max(job.parameters.tolerance, contour.tolerance);
    }
    // The job's own surfaces over the corners kept here: whatever a run makes
    // of them ends with the job. Each takes the box measured when its corners
    // were read (all finite), so no job reads them again for it.
    std::map<int, std::vector<const LoadedSurface*>> byType;
    // Surfaces without corners are left out here and reported by verify. The pointers lead into
    // surfaces_, so they hold only while the mutex is kept.
    for (size_t i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i].corners)
            byType[inputs_.surfaces[i].type].push_back(&surfaces_[i]);
    for (auto& [type, loaded] : byType) {
        // A type with one surface uses the corners already kept, without building a merged copy.
        if (loaded.size() == 1) {
            job.surfaces[type] = std::make_shared<const Surface>(
                loaded.front()->corners, loaded.front()->minimum, loaded.front()->maximum);
            continue;
        }
        size_t size = 0;
        for (const LoadedSurface* surface : loaded)
            size += surface->corners->size();
        auto merged = std::make_shared<std::vector<Vector3F>>();
        merged->reserve(size);
        // Of equal bounds the first stays, as over the merged corners in turn.
        Vector3F low, high;
        for (const LoadedSurface* surface : loaded) {
            // An empty surface adds no corners, and its box must not stretch the merged one.
            if (surface->corners->empty())
                continue;
            const Vector3F &l = surface->minimum, &h = surface->maximum;
            // Asked before the insert below: the box starts from the first surface that has
            // corners and grows from there.
            const bool first = merged->empty();
            low = first ? l : Vector3F(std::min(low.x, l.x), std::min(low.y, l.y), std::min(low.z, l.z));
            high = first ? h : Vector3F(std::max(high.x, h.x), std::max(high.y, h.y), std::max(high.z, h.z));
            merged->insert(merged->end(), surface->corners->begin(), surface->corners->end());
        }
        job.surfaces[type] = std::make_shared<const Surface>(std::move(merged), low, high);
    }
    return job;
}

// Accepts a null strategy and names it as a problem, still checking the cutter and the ranges. It
// locks mutex_ itself, so a caller must not hold it.
std::vector<std::string> Operation::verify(const StrategyJob& job, const Strategy* strategy) const {
    std::vector<std::string> problems;
    if (!strategy)
        problems.push_back("Strategy " + std::to_string(job.strategy) + " is not supported by this kernel.");
    if (!strategy || strategy->usesCutter()) {
        const StrategyParameters& p = job.parameters;
        requirePositive(p.cutterRadius, "The cutter radius", problems);
        // A flat or ball end mill has its corner by its shape; any other tool
        // cuts with the corner written, which must fit within the radius.
        if (p.toolType != kFlatTool && p.toolType != kBallTool) {
            if (p.cornerRadius < 0)
                problems.push_back("The corner radius must not be negative");
            else if (p.cornerRadius > p.cutterRadius && p.cutterRadius > 0)
                problems.push_back("The corner radius must not be larger than the cutter radius");
        }
    }
    // A strategy that takes its tolerance from the contours has none without
    // them; the missing contour is the problem to name then.
    if (!worksOnContours(job.strategy) || !job.contours.empty())
        requirePositive(job.parameters.tolerance, "The tolerance", problems);
    checkRanges(job, problems);
    {
        // Read failures are taken from the operation, since the job carries only surfaces that
        // have corners.
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < surfaces_.size(); ++i)
            if (!surfaces_[i].corners)
                problems.push_back("The STL file \"" + toUTF8(inputs_.surfaces[i].path) +
                                   "\" could not be read: " + surfaces_[i].error);
    }
    if (strategy)
        strategy->verify(job, problems);
    // Each text once, in the order found.
    std::vector<std::string> unique;
    for (std::string& p : problems)
        if (std::find(unique.begin(), unique.end(), p) == unique.end())
            unique.push_back(std::move(p));
    return unique;
}

std::vector<std::string> Operation::verify() const {
    StrategyJob job = makeJob();
    std::unique_ptr<Strategy> strategy = createStrategy(strategy_);
    return verify(job, strategy.get());
}

std::string Operation::verifyText() const { return joinTexts(verify()); }

// Callers hold runMutex_, so two starts cannot both pass the status test before one of them sets
// it.
bool Operation::begin() {
    int s = status_;
    if (s >= XQ_PROCESSING_STATUS_GENERATING)
        return false;
    {
        std::lock_guard lock(mutex_);
        output_ = Output{};
        errors_.clear();
        warnings_.clear();
    }
    // Drops a stop left over from before this start; one requested from here on applies to the new
    // run.
    stop_ = false;
    progress_ = 0;
    status_ = XQ_PROCESSING_STATUS_GENERATING;
    return true;
}

// The start mutex is released before computing, and the status set by begin turns away a second
// start meanwhile. A stopped run also returns an error, because compute leaves the status at
// ready, not done.
int Operation::run() {
    StrategyJob job = makeJob();
    {
        std::lock_guard lock(runMutex_);
        if (!begin())
            return XQ_KERNEL_STATUS_ERROR;
    }
    compute(std::move(job));
    return status_ == XQ_PROCESSING_STATUS_DONE ? XQ_KERNEL_STATUS_OK : XQ_KERNEL_STATUS_ERROR;
}

int Operation::runAsync() {
    StrategyJob job = makeJob();
    std::lock_guard lock(runMutex_);
    // Tested before the join below, which would otherwise hold the caller until a running
    // computation ends.
    if (status_ >= XQ_PROCESSING_STATUS_GENERATING)
        return XQ_KERNEL_STATUS_ERROR;
    // The last run has ended; its thread only has to be collected.
    if (worker_.joinable())
        worker_.join();
    if (!begin())
        return XQ_KERNEL_STATUS_ERROR;
    try {
        // Assigning to a thread that is still joinable would terminate the program, which is why
        // the old one was joined above.
        worker_ = std::thread([this, job = std::move(job)]() mutable { compute(std::move(job)); });
    } catch (const std::system_error&) {
        addError("The computation could not be started");
        // begin has already set the generating status; left there, it would refuse each later
        // start.
        status_ = XQ_PROCESSING_STATUS_STOPPED;
        return XQ_KERNEL_STATUS_ERROR;
    }
    return XQ_KERNEL_STATUS_OK;
}

void Operation::wait() {
    // Keeps the start mutex during the join, so no new worker can be started meanwhile. compute
    // does not take this mutex and can therefore finish.
    std::lock_guard lock(runMutex_);
    if (worker_.joinable())
        worker_.join();
}

// Builds its result in a local Output and hands it over only at the end, so a failed or stopped
// run leaves the output as empty as begin made it.
void Operation::compute(StrategyJob job) {
    Run run(*this);
    Output output;
    try {
        std::unique_ptr<Strategy> strategy = createStrategy(job.strategy);
        std::vector<std::string> problems = verify(job, strategy.get());
        if (!problems.empty())
            throw KernelError(joinTexts(problems));
        // From here on the strategy is not null: verify lists a missing one as a problem, which
        // has already thrown.
        run.step(XQ_PROCESSING_STATUS_GENERATING, 0, 0.8);
        cam::Toolpath passes = strategy->generate(job, run);
        // A stop is checked after each step, so passes left incomplete by it do not go on to the
        // next one.
        run.throwIfStopped();
        run.step(XQ_PROCESSING_STATUS_ORDERING, 0.8, 0.1);
        strategy->order(job, run, passes);
        run.throwIfStopped();
        bool tilting = strategy->tilts(job);
        // Linking gives up half its share when tilting follows, so both routes end at 1: 0.8 + 0.1
        // + 0.1, or 0.8 + 0.1 + 0.05 + 0.05.
        run.step(XQ_PROCESSING_STATUS_LINKING, 0.9, tilting ? 0.05 : 0.1);
        strategy->link(job, run, passes);
        run.throwIfStopped();
        if (tilting) {
            run.step(XQ_PROCESSING_STATUS_TILTING, 0.95, 0.05);
            strategy->tilt(job, run, passes);
            run.throwIfStopped();
        }

        // A coordinate the machine cannot reach fails the run rather than
        // reaching the NC program.
        for (const cam::Pass& p : passes)
            for (const cam::Move& m : p.moves)
                if (!isFinite(m.end) || !isFinite(m.centre))
                    throw KernelError("The toolpath has a point that is not a finite number");
        for (const cam::Pass& p : passes) {
            std::vector<XQSegment> segments;
            segments.reserve(p.moves.size());
            for (const cam::Move& m : p.moves)
                segments.push_back(
                    XQSegment{m.type, 0, m.end.x, m.end.y, m.end.z, m.centre.x, m.centre.y, m.centre.z});
            output.segments.push_back(std::move(segments));
            // Kept parallel to the segments, since pass reads both with one index.
            output.kinds.push_back(p.kind);
        }
        for (const Vector3D& corner : strategy->outputTriangles())
            output.triangles.insert(output.triangles.end(), {corner.x, corner.y, corner.z});
    } catch (const RunStopped&) {
        // A stop ends the run quietly: no output, no message.
        progress_ = 0;
        status_ = XQ_PROCESSING_STATUS_READY;
        return;
    } catch (const std::bad_alloc&) {
        // The message is queued before the status changes, so whoever sees the run stopped can
        // already fetch the reason.
        addError("The computation ran out of memory");
        status_ = XQ_PROCESSING_STATUS_STOPPED;
        return;
    } catch (const std::exception& e) {
        addError(e.what());
        status_ = XQ_PROCESSING_STATUS_STOPPED;
        return;
    } catch (...) {
        addError("The computation failed");
        status_ = XQ_PROCESSING_STATUS_STOPPED;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        output_ = std::move(output);
    }
    progress_ = 1.0;
    // Set last: the readers test this status before they touch the output, which must be in place
    // by then.
    status_ = XQ_PROCESSING_STATUS_DONE;
}

size_t Operation::passCount() const {
    if (status_ != XQ_PROCESSING_STATUS_DONE)
        return 0;
    std::lock_guard lock(mutex_);
    return output_.segments.size();
}

bool Operation::pass(size_t index, XQPass& record) const {
    if (status_ != XQ_PROCESSING_STATUS_DONE)
        return false;
    std::lock_guard lock(mutex_);
    if (index >= output_.segments.size())
        return false;
    // The record points into output_ and copies nothing. The pointer holds until the next run
    // begins and clears the output, or the operation is destroyed.
    std::vector<XQSegment>& segments = output_.segments[index];
    record.segments = segments.empty() ? nullptr : segments.data();
    record.count = static_cast<uint32_t>(segments.size());
    record.kind = output_.kinds[index];
    return true;
}

bool Operation::triangles(XQTriangles& record) const {
    if (status_ != XQ_PROCESSING_STATUS_DONE)
        return false;
    std::lock_guard lock(mutex_);
    std::vector<double>& t = output_.triangles;
    record.triangles = t.empty() ? nullptr : t.data();
    // Three corners of three coordinates make nine numbers a triangle, so 18 numbers count as 2.
    record.count = static_cast<uint32_t>(t.size() / 9);
    record.reserved = 0;
    return true;
}

// When the queue is empty, the caller's text is left as it was.
bool Operation::nextError(std::string& text) {
    std::lock_guard lock(mutex_);
    if (errors_.empty())
        return false;
    text = std::move(errors_.front());
    errors_.pop_front();
    return true;
}

bool Operation::nextWarning(std::string& text) {
    std::lock_guard lock(mutex_);
    if (warnings_.empty())
        return false;
    text = std::move(warnings_.front());
    warnings_.pop_front();
    return true;
}

void Operation::addError(std::string text) {
    std::lock_guard lock(mutex_);
    errors_.push_back(limitText(std::move(text)));
}

void Operation::addWarning(std::string text) {
    std::lock_guard lock(mutex_);
    warnings_.push_back(limitText(std::move(text)));
}

JobInputs Operation::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

}  // namespace xqk
