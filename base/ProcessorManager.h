#pragma once
// The policy that tells parallel jobs how many processors they may use.

#include <cstdint>

class ProcessorManager {
public:
    virtual ~ProcessorManager() = default;

    virtual void onReserved() {}
    // The number of processors, read once per process; the preference is not used.
    virtual uint32_t getProcessorCount(uint32_t preferredProcessor);
    // The worker index modulo the processor count.
    virtual uint32_t selectProcessor(uint32_t workerIndex, uint32_t preferredProcessor);
    virtual void processorDone(uint32_t /*processor*/) {}
};

// The policy that ParallelJob::execute asks; null (the default) asks a
// built-in ProcessorManager.
extern ProcessorManager* processorManager;
