#include "qor/mastercam/MasterCam.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "qor/mastercam/ViewHost.h"

namespace {

std::mutex stateLock;
std::optional<MasterCam::State> loaded;
std::atomic<ViewHost*> viewHost{nullptr};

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

ViewHost* MasterCam::setViewHost(ViewHost* host) { return viewHost.exchange(host); }

Vector3D MasterCam::getViewOrigin(uint32_t planeNumber) {
    ViewHost* host = viewHost.load();
    return host != nullptr ? host->getViewOrigin(planeNumber) : Vector3D();
}

Matrix3x3 MasterCam::getViewMatrix(uint32_t planeNumber) {
    ViewHost* host = viewHost.load();
    return host != nullptr ? host->getViewMatrix(planeNumber) : Matrix3x3();
}

uint32_t MasterCam::findViewNumber(const Matrix3x3& matrix, bool create) {
    ViewHost* host = viewHost.load();
    return host != nullptr ? host->findViewNumber(matrix, create) : 0;
}
