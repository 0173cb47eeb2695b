#pragma once
// The machine's processors: counts, vendor and instruction-set features through
// CPUID (neutral answers where a leaf or the instruction is missing), logical
// processors and cores per package, caches, and measured clock rate and memory
// bandwidths.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/Processor.h"

using CpuidRegisters = platform::CpuidRegisters;

// Feature codes of supportsProcessorFeature.
enum ProcessorFeature : int32_t {
    PF_FPU = 0,
    PF_CMPXCHG16B = 1,
    PF_CMPXCHG8B = 2,
    PF_RDTSC = 3,
    PF_SERIAL_NUMBER = 4,
    PF_MMX = 5,
    PF_MMX2 = 6,
    PF_SSE = 7,
    PF_SSE2 = 8,
    PF_SSE3 = 9,
    PF_SSE4 = 10,
    PF_AMD_MMX = 11,
    PF_3DNOW = 12,
    PF_3DNOWEXT = 13,
    PF_SSE4A = 14,
    PF_HYPER_THREADING = 15,
    PF_MULTICORE = 16,
};

struct CacheEntry {
    uint16_t known = 0;
    uint64_t size = 0;
};

struct CacheInformation {
    CacheEntry level1Instruction;
    CacheEntry level1Data;
    CacheEntry level2;
    CacheEntry level3;
    uint32_t dataLineSize = 0;
    uint32_t instructionLineSize = 0;
};

uint32_t getNumberOfProcessors();
uint32_t getNumberOfActiveProcessors();
// The number of set bits of a processor mask.
uint32_t countProcessors(uint64_t mask);
CpuidRegisters queryCpuid(uint32_t leaf);
bool isCpuidLeafSupported(uint32_t leaf);
uint32_t getMaxExtendedCpuidLeaf();
std::string getProcessorVendor();
bool supportsProcessorFeature(int32_t feature);
uint32_t getLogicalProcessorsPerPackage();
uint32_t getCoresPerPackage();
// The time-stamp counter's rate in hertz over 15 ms; 0 without one.
uint32_t measureProcessorSpeed();
// Bytes per second over `passes` passes of a buffer of `size` bytes; 0 when
// nothing could be measured.
uint64_t measureMemoryReadBandwidth(uint64_t size, uint32_t passes);
uint64_t measureMemoryWriteBandwidth(uint64_t size, uint32_t passes);
uint64_t measureMemoryClearBandwidth(uint64_t size, uint32_t passes);
uint64_t measureMemoryCopyBandwidth(uint64_t size, uint32_t passes);
// 0 none (no detection is made).
uint32_t getVirtualMachineType();
// 1 x86, 2 Itanium, 3 x86-64, 0 anything else.
uint32_t getProcessorArchitecture();
uint32_t getInitialApicId();
uint32_t getFamily15Code();
uint64_t readTimeStampCounter();
CacheInformation getCacheInformation();
uint32_t getProcessorMegahertz();
// Idle cycle counts per processor: this system keeps none, so the list is empty.
std::vector<uint64_t> getIdleProcessorCycleTimes();
