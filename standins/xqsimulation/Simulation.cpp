/*
 * Takes a stock, tools and toolpaths, cuts the stock on a height map and hands out what remains as
 * triangles. The setters store inputs under the mutex and refuse changes while a run is going on.
 * process() checks the inputs, then runs compute() in the caller's thread or in a worker.
 * compute() fills, cuts and rounds the map in bands of rows and then builds the surface, and
 * finish() publishes the result or the failure. Progress, status and the stop flag are atomics, so
 * they can be read without the mutex; the output is written and read under it.
 */
#include "standins/xqsimulation/Simulation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#include "base/FormatPrintf.h"
#include "geometry/Math.h"
#include "platform/os/Processors.h"
#include "standins/xqsimulation/HeightMap.h"
#include "standins/xqsimulation/SectionMoves.h"
#include "standins/xqsimulation/StockMesh.h"
#include "standins/xqsimulation/StockSurface.h"

namespace xqs {

using namespace Math;

namespace {

// Cells along the longest side when no cell size is set.
constexpr double kDefaultCells = 1000;
constexpr double kMaxCells = XQ_SIMULATION_MAX_CELLS;
// Share of the progress each stage of a run takes.
constexpr double kFillShare = 0.05;
// The surface stage gets what the other two leave: 1 - 0.05 - 0.85, a tenth.
constexpr double kCutShare = 0.85;
// The most triangles a run hands out (2.4 GB of doubles); a finer stock fails
// with a message instead of exhausting the memory.
constexpr uint64_t kMaxTriangles = uint64_t{1} << 25;

std::string join(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += (all.empty() ? "" : ", ") + t;
    return all;
}

// Rows [0, rows) in `bands` bands, handed out to `threads` threads as each
// becomes free; work(band, row0, row1) must touch only its own rows. Stops handing
// out bands once `stopping` is set. The first exception thrown by any band is
// thrown again once every thread has ended.
template <class Work>
void runBands(int rows, int bands, int threads, const std::atomic<bool>& stopping, Work work) {
    // The next band to hand out; fetch_add gives each number to one thread only.
    std::atomic<int> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto body = [&] {
        try {
            for (int b; (b = next.fetch_add(1)) < bands && !stopping.load(std::memory_order_relaxed);) {
                // Both ends use the same formula, so the bands meet without gap or overlap: 10
                // rows in 4 bands give [0, 2), [2, 5), [5, 7) and [7, 10). The product is taken in
                // 64 bits because rows times bands may not fit an int.
                int row0 = static_cast<int>(static_cast<int64_t>(rows) * b / bands);
                int row1 = static_cast<int>(static_cast<int64_t>(rows) * (b + 1) / bands);
                work(b, row0, row1);
            }
        } catch (...) {
            std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
            // Leaves no band for the other threads to take; those they are already working on are
            // finished.
            next.store(bands);
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: with `threads` at 1 no thread is
    // started.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(body);
    body();
    for (std::thread& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace

// The join is made without holding the mutex, since the worker needs it in finish() to end.
Simulation::~Simulation() {
    stop();
    if (worker_.joinable())
        worker_.join();
}

int Simulation::setStock(const Stock& stock) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return XQ_KERNEL_STATUS_ERROR;
    // Comes before the change, so that a finished result is no longer handed out for inputs it was
    // not made from.
    edited();
    stock_ = stock;
    stockError_.clear();
    return XQ_KERNEL_STATUS_OK;
}

// Drops the stock set before and keeps the reason, which problems() reports until a stock is set.
// The status returned tells of the refused stock even though the call did its work;
// XQ_KERNEL_STATUS_ERROR means that nothing was changed.
int Simulation::refuseStock(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return XQ_KERNEL_STATUS_ERROR;
    edited();
    stock_ = Stock();
    stockError_ = reason;
    return XQ_KERNEL_STATUS_INVALID_SURFACE;
}

// Values are stored unchecked; problems() turns away negative ones and NaN when a run is asked
// for.
void Simulation::setDouble(int number, double value) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return;
    edited();
    if (number == XQ_SIMULATION_CELL_SIZE)
        cellSize_ = value;
    else if (number == XQ_SIMULATION_HEIGHT_STEP)
        heightStep_ = value;
    else if (number == XQ_SIMULATION_SURFACE_TOLERANCE)
        surfaceTolerance_ = value;
}

void Simulation::setInt(int number, int value) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return;
    edited();
    if (number == XQ_SIMULATION_PARALLEL)
        parallel_ = value != 0;
}

// Answers the section's index, by which the other section calls name it, or -1 when none was
// added. The size limit keeps the index within an int.
int Simulation::addSection(const Vector3D& offset) {
    std::lock_guard lock(mutex_);
    if (isRunning() || sections_.size() >= static_cast<size_t>(INT32_MAX))
        return -1;
    edited();
    sections_.emplace_back().offset = offset;
    return static_cast<int>(sections_.size() - 1);
}

// The shape is not checked here: problems() tries it, so a bad tool shows up when verifying or
// starting a run.
int Simulation::setSectionTool(int section, const ToolShape& tool) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return XQ_KERNEL_STATUS_ERROR;
    if (section < 0 || static_cast<size_t>(section) >= sections_.size())
        return XQ_KERNEL_STATUS_INVALID_PARAMETERS;
    edited();
    sections_[section].hasTool = true;
    sections_[section].tool = tool;
    return XQ_KERNEL_STATUS_OK;
}

// Appends to the section's path, so several calls build one continuous path. Every segment is
// checked before the first is stored: a refused call leaves the section as it was. A null pointer
// is accepted when the count is zero.
int Simulation::addSectionPath(int section, const XQSegment* segments, uint32_t count) {
    std::lock_guard lock(mutex_);
    if (isRunning())
        return XQ_KERNEL_STATUS_ERROR;
    if (section < 0 || static_cast<size_t>(section) >= sections_.size())
        return XQ_KERNEL_STATUS_INVALID_PARAMETERS;
    if (count > 0 && !segments)
        return XQ_KERNEL_STATUS_INVALID_CONTOUR;
    bool fiveAxis = false;
    for (uint32_t i = 0; i < count; ++i) {
        const XQSegment& s = segments[i];
        bool lineWithAxis = false;
        if (!isKnownSegmentType(s.type, lineWithAxis))
            return XQ_KERNEL_STATUS_INVALID_CONTOUR;
        for (double v : {s.x, s.y, s.z, s.xd, s.yd, s.zd})
            if (!std::isfinite(v))
                return XQ_KERNEL_STATUS_INVALID_CONTOUR;
        fiveAxis = fiveAxis || lineWithAxis;
    }
    edited();
    Section& target = sections_[section];
    target.segments.insert(target.segments.end(), segments, segments + count);
    target.fiveAxis = target.fiveAxis || fiveAxis;
    return XQ_KERNEL_STATUS_OK;
}

// The caller holds the mutex. Takes a finished run back to ready and forgets its failure; the
// triangles stay in memory, but getOutput() refuses them, until process() empties them.
void Simulation::edited() {
    if (status_.load() == XQ_SIMULATION_STATUS_FINISHED) {
        status_.store(XQ_SIMULATION_STATUS_READY);
        failure_.clear();
    }
}

// Divides the stock's XY extent into whole cells no larger than asked for, but for rounding, then
// fits them to it exactly: a side of 10 with a cell size of 3 gets 4 cells of 2.5. A size of zero
// means a thousandth of the longer side. `warning` is left empty unless the cell limit forces
// coarser cells.
GridFrame Simulation::frameFor(const Stock& stock, double cellSize, std::string& warning) {
    const Vector3D& lo = stock.getMinimum();
    const Vector3D& hi = stock.getMaximum();
    double ex = hi.x - lo.x, ey = hi.y - lo.y;
    double size = cellSize > 0 ? cellSize : std::max(ex, ey) / kDefaultCells;
    // The 1e-9 keeps rounding from adding a cell: a quotient of 1000.0000000001 gives 1000 cells,
    // not 1001. A side shorter than a cell still gets one.
    double nx = std::max(1.0, std::ceil(ex / size - 1e-9)), ny = std::max(1.0, std::ceil(ey / size - 1e-9));
    warning.clear();
    if (nx > kMaxCells || ny > kMaxCells) {
        double coarser = std::max(ex, ey) / kMaxCells;
        // The numbers in the C locale whatever the host's.
        warning = formatPrintf(
            "The resolution of %g mm needs %.0f x %.0f cells; the stock is simulated with cells of %g mm",
            size, nx, ny, coarser);
        // The longer side now comes to kMaxCells; the outer minimum holds it there should rounding
        // go over, so the counts cast below stay within the limit.
        nx = std::min(kMaxCells, std::max(1.0, std::ceil(ex / coarser - 1e-9)));
        ny = std::min(kMaxCells, std::max(1.0, std::ceil(ey / coarser - 1e-9)));
    }
    GridFrame frame;
    frame.x0 = lo.x;
    frame.y0 = lo.y;
    frame.columns = static_cast<int>(nx);
    frame.rows = static_cast<int>(ny);
    frame.dx = ex / nx;
    frame.dy = ey / ny;
    // The bottom is kept as a float, as the heights are.
    frame.bottom = static_cast<float>(lo.z);
    frame.top = hi.z;
    return frame;
}

// The reasons a run cannot start, empty when it can. The caller holds the mutex.
std::vector<std::string> Simulation::problems() const {
    std::vector<std::string> texts;
    if (stock_.getKind() == Stock::Kind::kNone)
        texts.push_back(stockError_.empty() ? "No stock has been set"
                                            : "The stock cannot be used: " + stockError_);
    // Written as a negated comparison so that NaN, which compares false, is caught too. Zero
    // passes and selects the default size.
    if (!(cellSize_ >= 0))
        texts.push_back("The cell size is not a number above zero");
    if (!(heightStep_ >= 0))
        texts.push_back("The height step is not a number above zero");
    if (!(surfaceTolerance_ >= 0))
        texts.push_back("The surface tolerance is not a number above zero");
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (!sections_[i].hasTool) {
            texts.push_back(formatPrintf("Section %.0f has no tool", static_cast<double>(i)));
            continue;
        }
        try {
            // Built only for the exception its constructor throws on an unusable shape; compute()
            // builds the profiles again for the cutting.
            CutterProfile profile(sections_[i].tool);
        } catch (const std::invalid_argument& e) {
            texts.push_back(
                formatPrintf("The tool of section %.0f cannot be simulated: ", static_cast<double>(i)) +
                e.what());
        }
    }
    return texts;
}

std::vector<std::string> Simulation::warnings() const {
    std::vector<std::string> texts;
    std::string grid;
    // The frame itself is dropped; only the warning about the cell limit is wanted. Sizes that
    // problems() reports are left out.
    if (stock_.getKind() != Stock::Kind::kNone && cellSize_ >= 0)
        frameFor(stock_, cellSize_, grid);
    if (!grid.empty())
        texts.push_back(grid);
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].fiveAxis)
            texts.push_back(
                formatPrintf("Section %.0f holds 5-axis moves; they are simulated with a vertical tool",
                             static_cast<double>(i)));
    return texts;
}

// After a failed run it repeats that failure, and `canRun` stays false until an edit clears it.
// Otherwise problems come first and warnings after them, and only the problems decide `canRun`.
std::string Simulation::verifyText(bool& canRun) {
    std::lock_guard lock(mutex_);
    if (status_.load() == XQ_SIMULATION_STATUS_FINISHED && !failure_.empty()) {
        canRun = false;
        return failure_;
    }
    std::vector<std::string> texts = problems();
    canRun = texts.empty();
    std::vector<std::string> more = warnings();
    texts.insert(texts.end(), more.begin(), more.end());
    return join(texts);
}

int Simulation::process(bool asynchronous) {
    std::unique_lock lock(mutex_);
    if (isRunning())
        return XQ_KERNEL_STATUS_ERROR;
    // A finished worker has left the lock behind and only returns.
    if (worker_.joinable())
        worker_.join();
    output_ = {};
    progress_.store(0);
    // Otherwise a stop asked of an earlier run would end this one at once.
    stopping_.store(false);
    std::vector<std::string> texts = problems();
    if (!texts.empty()) {
        // Inputs that cannot run count as a finished run that failed, so verifyText() gives the
        // same text afterwards.
        failure_ = join(texts);
        status_.store(XQ_SIMULATION_STATUS_FINISHED);
        return XQ_KERNEL_STATUS_INVALID_PARAMETERS;
    }
    failure_.clear();
    // Set while the mutex is still held, so that no edit can slip in between the check of the
    // inputs and the run.
    status_.store(XQ_SIMULATION_STATUS_PROCESSING);
    if (asynchronous) {
        try {
            worker_ = std::thread([this] { finish(compute()); });
        } catch (const std::system_error&) {
            failure_ = "The simulation could not start a thread";
            status_.store(XQ_SIMULATION_STATUS_FINISHED);
            return XQ_KERNEL_STATUS_ERROR;
        }
        return XQ_KERNEL_STATUS_OK;
    }
    // compute() and finish() lock the mutex themselves, and it is not recursive: holding it here
    // would deadlock.
    lock.unlock();
    std::string failure = compute();
    finish(failure);
    return failure.empty() ? XQ_KERNEL_STATUS_OK : XQ_KERNEL_STATUS_ERROR;
}

void Simulation::finish(std::string failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    // A failed or stopped run hands out nothing and its progress stays short of 1.
    if (!failure_.empty())
        output_ = {};
    else
        progress_.store(1);
    // Stored last: getState() reads the status first and takes no lock, so whoever sees a
    // successful run finished also sees its progress at 1.
    status_.store(XQ_SIMULATION_STATUS_FINISHED);
}

XQSimulationState Simulation::getState() const {
    XQSimulationState state{};
    state.status = status_.load();
    state.progress = progress_.load();
    return state;
}

// Lends a pointer into the output rather than a copy; it must not be used once process() is called
// again, which empties the vector. A triangle is 9 doubles, three corners of three coordinates.
int Simulation::getOutput(XQTriangles& triangles) {
    std::lock_guard lock(mutex_);
    if (status_.load() != XQ_SIMULATION_STATUS_FINISHED || !failure_.empty())
        return XQ_KERNEL_STATUS_ERROR;
    triangles.triangles = output_.data();
    triangles.count = static_cast<uint32_t>(output_.size() / 9);
    return XQ_KERNEL_STATUS_OK;
}

// Runs while the status is Processing, when no input can change.
std::string Simulation::compute() {
    // An empty answer from compute() means success, any other text is the failure.
    const char* const kStopped = "The simulation was stopped";
    try {
        std::string unused;
        GridFrame frame = frameFor(stock_, cellSize_, unused);
        // Given up once the stock's surface has taken its heights.
        auto map = std::make_unique<HeightMap>(frame);
        std::vector<CutterProfile> profiles;
        std::vector<LineMove> moves;
        for (size_t i = 0; i < sections_.size(); ++i) {
            if (stopping_.load())
                return kStopped;
            // One profile per section in the same order, since cutMoves() finds a move's tool by
            // its section number.
            profiles.emplace_back(sections_[i].tool);
            // Chords keep within an eighth of the smaller cell side of their arc: 0.0125 for cells
            // of 0.1.
            if (!appendLineMoves(sections_[i].segments, sections_[i].offset, std::min(frame.dx, frame.dy) / 8,
                                 static_cast<int>(i), moves, stopping_))
                return kStopped;
        }
        // The processors this process may run on, not the machine's: a band
        // thread more than those waits for a processor, and so does a stop.
        unsigned cores = parallel_ ? platform::processorCount() : 1u;
        int threads = static_cast<int>(std::min(cores, 64u));
        int rows = frame.rows;
        // Eight bands a thread let threads with light bands take over more of the work: 4 threads
        // share 32 bands. With fewer rows than that, each row is its own band.
        int bands = std::min(rows, threads * 8);

        // Every stage looks at the stop flag between rows (and batches of
        // moves or triangles) inside its bands, so that a stop is noticed
        // within a small piece of work whatever the size of a band.
        std::atomic<int> bandsDone{0};
        runBands(rows, bands, threads, stopping_, [&](int, int row0, int row1) {
            stock_.fill(*map, row0, row1, stopping_);
            progress_.store(kFillShare * (bandsDone.fetch_add(1) + 1) / bands);
        });
        // A stopped stage may have left rows undone, here even with unset heights, so the next
        // must not start.
        if (stopping_.load())
            return kStopped;

        std::atomic<uint64_t> movesDone{0};
        // Every band goes through the whole list of moves, so the work is counted as moves times
        // bands: 1000 moves in 32 bands make 32000, and 16000 done stands for 0.05 + 0.85 / 2 =
        // 0.475.
        const double total = static_cast<double>(moves.size()) * bands;
        runBands(rows, bands, threads, stopping_, [&](int, int row0, int row1) {
            cutMoves(*map, moves, profiles, row0, row1, stopping_, [&](size_t count) {
                uint64_t done = movesDone.fetch_add(count) + count;
                progress_.store(kFillShare + kCutShare * (static_cast<double>(done) / total));
            });
        });
        if (stopping_.load())
            return kStopped;
        // Assigning a new vector gives the memory back before the surface needs its own; clear()
        // would keep it.
        moves = std::vector<LineMove>();

        runBands(rows, bands, threads, stopping_, [&](int, int row0, int row1) {
            StockMesh::roundHeights(*map, heightStep_, row0, row1, stopping_);
        });
        if (stopping_.load())
            return kStopped;
        if (surfaceTolerance_ > 0) {
            StockSurface thinned(*map, surfaceTolerance_);
            // Frees the heights before the triangles are gathered, which keeps the peak of memory
            // down. This way reports no progress of its own; finish() takes it to 1.
            map.reset();
            std::vector<double> surface;
            if (!thinned.append(surface, stopping_))
                return kStopped;
            std::lock_guard lock(mutex_);
            output_ = std::move(surface);
            return {};
        }
        StockMesh mesh(*map);
        // Each band writes to its own vector, which needs no lock, and joining them by band number
        // gives the same order of triangles whichever thread ends first.
        std::vector<std::vector<double>> parts(static_cast<size_t>(bands));
        bandsDone.store(0);
        std::atomic<uint64_t> triangles{0};
        runBands(rows, bands, threads, stopping_, [&](int band, int row0, int row1) {
            // Bands not yet begun are skipped once the limit is passed. Those under way still
            // finish, so the count is looked at again after the stage.
            if (triangles.load() > kMaxTriangles)
                return;
            mesh.appendRows(row0, row1, parts[band], stopping_);
            triangles.fetch_add(parts[band].size() / 9);
            progress_.store(kFillShare + kCutShare +
                            (1 - kFillShare - kCutShare) * (bandsDone.fetch_add(1) + 1) / bands);
        });
        if (stopping_.load())
            return kStopped;
        if (triangles.load() > kMaxTriangles)
            return formatPrintf(
                "The remaining stock needs more than %.0f triangles; simulate it with larger cells or "
                "a height step",
                static_cast<double>(kMaxTriangles));
        // Added up first so that the joined vector is allocated once and never has to grow.
        size_t size = 0;
        for (const auto& p : parts)
            size += p.size();
        std::vector<double> all;
        all.reserve(size);
        for (auto& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
            p = {};
        }
        std::lock_guard lock(mutex_);
        output_ = std::move(all);
        return {};
    } catch (const std::bad_alloc&) {
        // Exceptions from the bands arrive here too, through runBands(). They become texts because
        // one leaving the worker's thread would end the whole process.
        return "The simulation ran out of memory";
    } catch (const std::exception& e) {
        return std::string("The simulation failed: ") + e.what();
    }
}

}  // namespace xqs
