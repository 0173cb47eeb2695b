// The C functions of the simulation: each finds its simulation by handle and
// forwards to it; nothing thrown inside leaves them.

#include "standins/xqsimulation/XQSimulation.h"

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "geometry/Math.h"
#include "standins/xqsimulation/Simulation.h"

namespace {

using xqs::Simulation;

// Keeps simulations in a table by integer handle and routes the C calls to them. A call holds the
// table's lock just long enough to copy a shared pointer and then works unlocked, so a long run on
// one handle does not hold up calls on another. Stock setters go through setStockWith, which turns
// a failed construction into a refusal recorded by the simulation; creating, deleting and
// verifying use the registry directly. Handles count up from 1 and are not reused, so a stale
// handle finds nothing rather than a newer simulation.
class SimulationRegistry {
public:
    int add(std::shared_ptr<Simulation> simulation) {
        std::lock_guard lock(mutex_);
        // Stops before the counter could overflow; 0 is free to mean failure because handles start
        // at 1.
        if (next_ == INT_MAX)
            return 0;
        int handle = next_++;
        simulations_.emplace(handle, std::move(simulation));
        return handle;
    }
    std::shared_ptr<Simulation> find(int handle) {
        std::lock_guard lock(mutex_);
        auto it = simulations_.find(handle);
        return it == simulations_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Simulation> remove(int handle) {
        std::lock_guard lock(mutex_);
        auto it = simulations_.find(handle);
        if (it == simulations_.end())
            return nullptr;
        // Moved out before the erase, so that the entry destroyed under the lock is empty and the
        // simulation lives on in the caller's pointer.
        std::shared_ptr<Simulation> simulation = std::move(it->second);
        simulations_.erase(it);
        return simulation;
    }

private:
    // Guards the map and the counter, not the simulations that the map points to.
    std::mutex mutex_;
    std::map<int, std::shared_ptr<Simulation>> simulations_;
    int next_ = 1;
};

SimulationRegistry& registry() {
    static SimulationRegistry instance;
    return instance;
}

// Calls `body` with the simulation, answering `fallback` for an unknown
// handle and XQ_KERNEL_STATUS_ERROR when anything is thrown.
template <class F>
int withSimulation(int handle, int fallback, F body) {
    try {
        // This local pointer keeps the simulation alive until `body` returns, even if another
        // thread deletes the handle meanwhile.
        std::shared_ptr<Simulation> simulation = registry().find(handle);
        return simulation ? body(*simulation) : fallback;
    } catch (...) {
        return XQ_KERNEL_STATUS_ERROR;
    }
}

// For calls without a result: the status is dropped, so an unknown handle or an exception passes
// silently.
template <class F>
void withSimulation(int handle, F body) {
    withSimulation(handle, 0, [&](Simulation& simulation) {
        body(simulation);
        return 0;
    });
}

// Copies `text` into the caller's buffer, cut to fit (never inside a UTF-8
// sequence) and terminated.
void copyText(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return;
    // One byte is kept back for the terminator. With size 4 and the four bytes 'a', 'b', 0xC3,
    // 0xA9, n starts at 3; text[3] is a continuation byte, so n falls to 2 and "ab" is copied
    // without half a character.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A stock that could not be made leaves the simulation without stock.
template <class Make>
int setStockWith(int handle, Make make) {
    // `make` runs only once the handle is found, so an unknown handle never reads the caller's
    // arguments. Only exceptions from `make` become a refusal with their text; what setStock
    // throws goes to withSimulation and answers XQ_KERNEL_STATUS_ERROR.
    return withSimulation(handle, XQ_KERNEL_STATUS_INVALID_JOB, [&](Simulation& simulation) {
        xqs::Stock stock;
        try {
            stock = make();
        } catch (const std::exception& e) {
            return simulation.refuseStock(e.what());
        }
        return simulation.setStock(stock);
    });
}

}  // namespace

extern "C" {

int XQSimulation_createOperation(int) {
    try {
        return registry().add(std::make_shared<Simulation>());
    } catch (...) {
        return 0;
    }
}

void XQSimulation_deleteOperation(int simulation) {
    try {
        // Stopped and joined when the last holder lets go, outside the
        // registry's lock.
        if (std::shared_ptr<Simulation> removed = registry().remove(simulation))
            removed->stop();
    } catch (...) {
    }
}

int XQSimulation_setStockBox(int simulation, const double minimum[3], const double maximum[3]) {
    return setStockWith(simulation, [&] {
        // Checked inside the callback so that a null corner is refused with a message, like any
        // other bad stock.
        if (!minimum || !maximum)
            throw std::invalid_argument("the stock box has no corners");
        return xqs::Stock::box(Vector3D(minimum[0], minimum[1], minimum[2]),
                               Vector3D(maximum[0], maximum[1], maximum[2]));
    });
}

int XQSimulation_setStockCylinder(int simulation, const XQSimulationCylinder* cylinder) {
    return setStockWith(simulation, [&] {
        if (!cylinder)
            throw std::invalid_argument("the stock cylinder is missing");
        return xqs::Stock::cylinder(cylinder->axis, Vector3D(cylinder->x, cylinder->y, cylinder->z),
                                    cylinder->length, cylinder->radius);
    });
}

int XQSimulation_setSTL(int simulation, int, const XQChar* path, int length) {
    return setStockWith(simulation, [&] {
        if (!path || length <= 0)
            throw std::invalid_argument("no STL file was named");
        // The length counts UTF-16 units, so the path needs no terminator.
        std::u16string name(path, static_cast<size_t>(length));
        return xqs::Stock::mesh(xqs::readStockMesh(name));
    });
}

void XQSimulation_setParameterDouble(int simulation, int number, double value) {
    withSimulation(simulation, [&](Simulation& s) { s.setDouble(number, value); });
}

void XQSimulation_setParameterInt(int simulation, int number, int value) {
    withSimulation(simulation, [&](Simulation& s) { s.setInt(number, value); });
}

int XQSimulation_addSection(int simulation, const double transform[16], int) {
    return withSimulation(simulation, -1, [&](Simulation& s) {
        Vector3D offset;
        if (transform) {
            // Rows of the matrix; only a translation is taken.
            using Math::equalWithin;
            using Math::getEpsilon;
            // Covers the first three columns of all four rows: elements 0, 5 and 10 must be 1 and
            // the other nine 0, within the epsilon. Elements 3, 7 and 11 hold the translation and
            // are not tested; element 15 is tested below.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    if (!equalWithin(transform[4 * r + c], r == c ? 1.0 : 0.0, getEpsilon()))
                        return -1;
            if (!equalWithin(transform[15], 1.0, getEpsilon()))
                return -1;
            offset = Vector3D(transform[3], transform[7], transform[11]);
        }
        return s.addSection(offset);
    });
}

int XQSimulation_setSectionTool(int simulation, int section, const XQSimulationTool* tool, double radius) {
    return withSimulation(simulation, XQ_KERNEL_STATUS_INVALID_JOB, [&](Simulation& s) {
        if (!tool)
            return int{XQ_KERNEL_STATUS_INVALID_PARAMETERS};
        // A record radius that is zero, negative or NaN fails the comparison, and the separate
        // argument is used.
        xqs::ToolShape shape{tool->type, tool->radius > 0 ? tool->radius : radius, tool->cornerRadius,
                             tool->fluteLength, tool->taper};
        return s.setSectionTool(section, shape);
    });
}

int XQSimulation_addSectionPath(int simulation, int section, const XQSimulationPath* path, int) {
    return withSimulation(simulation, XQ_KERNEL_STATUS_INVALID_JOB, [&](Simulation& s) {
        if (!path)
            return int{XQ_KERNEL_STATUS_INVALID_CONTOUR};
        return s.addSectionPath(section, path->segments, path->count);
    });
}

int XQSimulation_verifyParameters(int simulation, char* buffer, int size) {
    try {
        // Looked up here rather than through withSimulation because an unknown handle and an
        // exception must each leave a text in the buffer too.
        std::shared_ptr<Simulation> s = registry().find(simulation);
        if (!s) {
            copyText("Simulation " + std::to_string(simulation) + " does not exist", buffer, size);
            return XQ_KERNEL_STATUS_INVALID_JOB;
        }
        bool canRun = false;
        // verifyText sets `canRun` through its reference, so it has to run before the flag is
        // read.
        copyText(s->verifyText(canRun), buffer, size);
        return canRun ? XQ_KERNEL_STATUS_OK : XQ_KERNEL_STATUS_INVALID_PARAMETERS;
    } catch (...) {
        copyText("The simulation could not be verified", buffer, size);
        return XQ_KERNEL_STATUS_ERROR;
    }
}

int XQSimulation_process(int simulation, int asynchronous) {
    // A synchronous run happens inside this callback, so the simulation stays held until it ends.
    return withSimulation(simulation, XQ_KERNEL_STATUS_INVALID_JOB,
                          [&](Simulation& s) { return s.process(asynchronous != 0); });
}

void XQSimulation_stop(int simulation) {
    withSimulation(simulation, [](Simulation& s) { s.stop(); });
}

void XQSimulation_getSimulationState(int simulation, XQSimulationState* state) {
    if (!state)
        return;
    *state = XQSimulationState{};
    // The record was cleared first, so an unknown handle leaves status 0, which is none of the
    // three defined states.
    withSimulation(simulation, [&](Simulation& s) { *state = s.getState(); });
}

int XQSimulation_getOutputTriangles(int simulation, XQTriangles* triangles) {
    return withSimulation(simulation, XQ_KERNEL_STATUS_INVALID_JOB, [&](Simulation& s) {
        if (!triangles)
            return int{XQ_KERNEL_STATUS_ERROR};
        return s.getOutput(*triangles);
    });
}

}  // extern "C"
