/*
 * Keeps one optional copy of the host's numbers behind a mutex, and an atomic pointer to the
 * source of views. loadState fills the copy and unloadState empties it; in between the getters
 * read it, and otherwise they give zeros. A function registered during static initialisation hands
 * the same numbers to new parameter sets. View queries go to the installed ViewHost, or to the
 * host's own when none is set.
 */
#include "qor/mastercam/MasterCam.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "qor/mastercam/ViewHost.h"
#include "qor/parameters/Parameters.h"

namespace {

std::mutex stateLock;
std::optional<MasterCam::State> loaded;
std::atomic<ViewHost*> viewHost{nullptr};

// The member pointer lets three getters share one lock and one rule: a stored -5 gives 0, a stored
// 12 gives 12.
uint32_t clampedNumber(int32_t MasterCam::State::*field) {
    std::lock_guard guard(stateLock);
    if (!loaded) {
        return 0;
    }
    int32_t value = (*loaded).*field;
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}

}  // namespace

void MasterCam::loadState(const State& state) {
    std::lock_guard guard(stateLock);
    loaded = state;
}

void MasterCam::unloadState() {
    std::lock_guard guard(stateLock);
    loaded.reset();
}

bool MasterCam::isStateLoaded() {
    std::lock_guard guard(stateLock);
    return loaded.has_value();
}

uint32_t MasterCam::getProgramNumber() { return clampedNumber(&State::programNumber); }
uint32_t MasterCam::getSequenceStart() { return clampedNumber(&State::sequenceStart); }
uint32_t MasterCam::getSequenceIncrement() { return clampedNumber(&State::sequenceIncrement); }

MiscValues MasterCam::getMiscValues() {
    std::lock_guard guard(stateLock);
    MiscValues values;
    if (loaded) {
        values.flag = true;
        values.integers = loaded->miscIntegers;
        values.reals = loaded->miscReals;
    }
    return values;
}

namespace {

// What a new parameter set takes from the host while a hook call holds its state.
std::optional<HostOperationNumbers> hostOperationNumbers() {
    if (!MasterCam::isStateLoaded()) {
        return std::nullopt;
    }
    // stateLock is not recursive and each of these getters takes it, so it must not be held here.
    return HostOperationNumbers{MasterCam::getProgramNumber(), MasterCam::getSequenceStart(),
                                MasterCam::getSequenceIncrement(), MasterCam::getMiscValues()};
}

// The comma expression runs the registration for its side effect while statics are initialised;
// the constant itself carries no information.
[[maybe_unused]] const bool hostNumbersInstalled =
    (setHostOperationNumbersSource(&hostOperationNumbers), true);

}  // namespace

ViewHost* MasterCam::setViewHost(ViewHost* host) { return viewHost.exchange(host); }

namespace {

ViewHost& views() {
    // Loaded once, so the null test and the dereference see the same pointer even if setViewHost
    // swaps it meanwhile.
    ViewHost* host = viewHost.load();
    return host != nullptr ? *host : getHostViewHost();
}

}  // namespace

Vector3D MasterCam::getViewOrigin(uint32_t planeNumber) { return views().getViewOrigin(planeNumber); }

Matrix3x3 MasterCam::getViewMatrix(uint32_t planeNumber) { return views().getViewMatrix(planeNumber); }

uint32_t MasterCam::findViewNumber(const Matrix3x3& matrix, bool create) {
    return views().findViewNumber(matrix, create);
}
