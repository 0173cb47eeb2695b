#pragma once
// One kernel operation: its inputs as written, its run on a thread of its own,
// its output records and its message queues. Every member function may be
// called from any thread; the computation works on a snapshot of the inputs.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "standins/xqkernel/ParameterStore.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/SurfaceFile.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

// The longest message text, in bytes, without its NUL.
inline constexpr size_t kMaxMessageBytes = 1023;

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string limitText(std::string text, size_t limit = kMaxMessageBytes);

struct SurfaceInput {
    int type = 0;
    std::u16string path;
};

// Everything a job file holds.
struct JobInputs {
    int strategy = 0;
    std::string name;
    ParameterStore parameters;
    std::vector<HolderSection> holder;
    std::vector<InputContour> contours;
    std::vector<SurfaceInput> surfaces;
};

class Operation {
public:
    explicit Operation(int strategy, std::string name = {});
    // Takes the inputs of a job file; its surfaces are read at once. A contour
    // addContour refuses throws std::invalid_argument.
    explicit Operation(JobInputs inputs);
    // Stops a running computation and waits for it.
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    int strategy() const { return strategy_; }

    void setInt(int number, int value);
    void setDouble(int number, double value);
    void setPoint(int number, const Vector3D& point);
    void setZLevels(std::vector<double> levels);
    void setHolder(std::vector<HolderSection> sections);
    // A kernel status: INVALID_CONTOUR for an unknown type, an unknown segment
    // type, a coordinate that is not a number or an arc whose ends lie at
    // different distances from its centre.
    int addContour(InputContour contour);
    // Surface types outside 0 to 6 are taken as 0. The file is read at once.
    void loadSurface(int type, std::u16string path);

    // What stands in the way of a run, each text once; empty when it can run.
    std::vector<std::string> verify() const;
    // The texts of verify joined by ", ", at most 1,023 bytes.
    std::string verifyText() const;

    // Computes on the calling thread; XQ_KERNEL_STATUS_OK when it ended Done.
    int run();
    // Starts the computation on the operation's thread; ERROR while one runs.
    int runAsync();
    void requestStop() { stop_ = true; }
    // Waits for the operation's thread, if any.
    void wait();

    int status() const { return status_; }
    double progress() const { return progress_; }

    // Output of the last run that ended Done; empty otherwise.
    size_t passCount() const;
    bool pass(size_t index, XQPass& record) const;
    bool triangles(XQTriangles& record) const;
    // Moves the oldest message out; false when none is left.
    bool nextError(std::string& text);
    bool nextWarning(std::string& text);

    // A copy of the inputs, for the job file.
    JobInputs inputs() const;

private:
    class Run;
    struct Output {
        std::vector<std::vector<XQSegment>> segments;
        std::vector<int> kinds;
        std::vector<double> triangles;
    };

    StrategyJob makeJob() const;
    std::vector<std::string> verify(const StrategyJob& job, const Strategy* strategy) const;
    // Sets the computing state and clears the last run's output and messages.
    bool begin();
    void compute(StrategyJob job);
    void addError(std::string text);
    void addWarning(std::string text);

    const int strategy_;
    mutable std::mutex mutex_;  // inputs_, surfaces_, output_, the queues
    JobInputs inputs_;
    std::vector<LoadedSurface> surfaces_;  // parallel to inputs_.surfaces
    mutable Output output_;                // handed out by pointer
    std::deque<std::string> errors_;
    std::deque<std::string> warnings_;

    std::mutex runMutex_;  // starting, waiting and the worker handle
    std::thread worker_;
    std::atomic<int> status_{XQ_PROCESSING_STATUS_READY};
    std::atomic<double> progress_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace xqk
