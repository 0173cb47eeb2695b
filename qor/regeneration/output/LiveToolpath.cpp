/*
 * Holds the live display's two toolpaths and guards both with one recursive mutex, so work running
 * under apply may call apply or clear again on the same thread.
 */
#include "qor/regeneration/output/LiveToolpath.h"

#include <mutex>

#include "nc/NCToolpath.h"
#include "qor/regeneration/background/GenerationDisplay.h"

namespace Global {

namespace {

std::recursive_mutex& liveMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::atomic<BackplotPanel*> backplotDialog{nullptr};

LiveToolpath backplotToolpath;
LiveToolpath previewToolpath;

LiveToolpath::LiveToolpath() : toolpath_(std::make_unique<NCToolpath>()) {}

LiveToolpath::~LiveToolpath() = default;

void LiveToolpath::apply(const std::function<void(NCToolpath&)>& work) {
    std::lock_guard lock(liveMutex());
    work(*toolpath_);
}

void LiveToolpath::clear() {
    // Declared before the lock, so the old toolpath is destroyed after this lock is released.
    auto empty = std::make_unique<NCToolpath>();
    std::lock_guard lock(liveMutex());
    toolpath_.swap(empty);
}

}  // namespace Global
