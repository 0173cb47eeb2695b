#pragma once
// One simulation: its stock, parameters and sections as set, its run on a
// thread of its own, and its output. Every member function may be called from
// any thread; while the simulation runs its inputs cannot change.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqsimulation/CutterProfile.h"
#include "standins/xqsimulation/Stock.h"
#include "standins/xqsimulation/XQSimulation.h"

namespace xqs {

struct GridFrame;

class Simulation {
public:
    Simulation() = default;
    // Stops a run and waits for it.
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Each answers an XQ_KERNEL_STATUS_… code.
    int setStock(const Stock& stock);
    // A stock that could not be made: the simulation has no stock and says why.
    int refuseStock(const std::string& reason);
    void setDouble(int number, double value);
    void setInt(int number, int value);
    // The new section's identifier, negative while running.
    int addSection(const Vector3D& offset);
    int setSectionTool(int section, const ToolShape& tool);
    int addSectionPath(int section, const XQSegment* segments, uint32_t count);

    // What stands in the way of a run (empty when nothing does), and the
    // warnings, or the reason the last run failed.
    std::string verifyText(bool& canRun);
    int process(bool asynchronous);
    void stop() { stopping_.store(true); }
    XQSimulationState getState() const;
    int getOutput(XQTriangles& triangles);

    // The grid a stock is simulated on with a cell size; `warning` says so
    // when the size had to grow to keep within the cell limit.
    static GridFrame frameFor(const Stock& stock, double cellSize, std::string& warning);

private:
    struct Section {
        Vector3D offset;
        bool hasTool = false;
        ToolShape tool;
        std::vector<XQSegment> segments;
        bool fiveAxis = false;
    };

    bool isRunning() const { return status_.load() == XQ_SIMULATION_STATUS_PROCESSING; }
    // A change of the inputs after a run: Ready again, the old failure forgotten.
    void edited();
    std::vector<std::string> problems() const;
    std::vector<std::string> warnings() const;
    // The computation; answers the failure text, empty when it ended well.
    std::string compute();
    void finish(std::string failure);

    mutable std::mutex mutex_;
    Stock stock_;
    std::string stockError_;
    double cellSize_ = 0;
    double heightStep_ = 0;
    double surfaceTolerance_ = 0;
    bool parallel_ = true;
    std::vector<Section> sections_;

    std::atomic<int> status_{XQ_SIMULATION_STATUS_READY};
    std::atomic<double> progress_{0};
    std::atomic<bool> stopping_{false};
    std::string failure_;
    std::vector<double> output_;
    std::thread worker_;
};

}  // namespace xqs
