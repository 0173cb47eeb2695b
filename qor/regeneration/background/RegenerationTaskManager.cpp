#include "qor/regeneration/background/RegenerationTaskManager.h"

#include "base/Thread.h"
#include "base/system/ComStartup.h"

namespace {

constexpr int32_t kNormalPriority = 0;

}  // namespace

Regenerate::RegenerationTaskManager::~RegenerationTaskManager() {
    if (isStarted()) {
        stopWorkers();
        shutdown();
    }
    // Tasks that no worker was left to take or cancel never ended.
    for (Task* task : queue) {
        delete task;
    }
    queue.clear();
}

void Regenerate::RegenerationTaskManager::onWorkerCreated(Thread& worker) {
    worker.setPriority(kNormalPriority);
}

void Regenerate::RegenerationTaskManager::onWorkerStart(Thread& /*worker*/) { initializeCom(false); }

void Regenerate::RegenerationTaskManager::onWorkerExit(Thread& /*worker*/) { uninitializeCom(); }

void Regenerate::RegenerationTaskManager::onTaskEnd(Task* task, int32_t /*outcome*/) { delete task; }
