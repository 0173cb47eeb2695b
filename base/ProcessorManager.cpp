/*
 * Answers how many processors there are and spreads worker indices over them in rotation: with 4
 * processors, worker 5 gets processor 1.
 */
#include "base/ProcessorManager.h"

#include "platform/os/Processors.h"

ProcessorManager* processorManager = nullptr;

uint32_t ProcessorManager::getProcessorCount(uint32_t /*preferredProcessor*/) {
    static const uint32_t count = platform::processorCount();
    return count;
}

uint32_t ProcessorManager::selectProcessor(uint32_t workerIndex, uint32_t preferredProcessor) {
    return workerIndex % getProcessorCount(preferredProcessor);
}
