/*
 * Reads processor facts from CPUID registers and system figures, and measures clock speed and
 * memory rates by timing. The feature tests decode single register bits behind a valid flag, a
 * leaf limit or a vendor test, and the package counts build on those tests. The bandwidth
 * functions allocate their buffers first, then hand one pass as a lambda to measure, which times
 * the passes at raised priority and has rate turn ticks into bytes per second. Nothing is cached
 * here: each call queries or measures anew.
 */
#include "base/system/ProcessorInformation.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/Exception.h"
#include "base/Thread.h"
#include "platform/os/Clock.h"

namespace {

constexpr int32_t kTimeCritical = 15;

bool isVendor(const char* vendor) { return getProcessorVendor() == vendor; }

// Leaf 0x80000001 may be read once the limit reported by leaf 0x80000000 reaches it.
bool extendedLeafAvailable() { return getMaxExtendedCpuidLeaf() >= 0x80000001u; }

struct CacheDescriptor {
    uint8_t code;
    int cache;  // 0 L1 instruction, 1 L1 data, 2 L2, 3 L3
    uint64_t kib;
};

// Searched by code in getCacheInformation, which passes over codes not listed here. Sizes are in
// KiB: the entry for 0x7A is a level 2 cache of 256 KiB.
constexpr CacheDescriptor kDescriptors[] = {
    {0x06, 0, 8},    {0x08, 0, 16},   {0x30, 0, 32},   {0x0A, 1, 8},    {0x66, 1, 8},    {0x0C, 1, 16},
    {0x60, 1, 16},   {0x67, 1, 16},   {0x2C, 1, 32},   {0x68, 1, 32},   {0x39, 2, 128},  {0x3B, 2, 128},
    {0x41, 2, 128},  {0x79, 2, 128},  {0x3C, 2, 256},  {0x42, 2, 256},  {0x7A, 2, 256},  {0x82, 2, 256},
    {0x43, 2, 512},  {0x7B, 2, 512},  {0x7F, 2, 512},  {0x83, 2, 512},  {0x86, 2, 512},  {0x44, 2, 1024},
    {0x78, 2, 1024}, {0x7C, 2, 1024}, {0x84, 2, 1024}, {0x87, 2, 1024}, {0x45, 2, 2048}, {0x7D, 2, 2048},
    {0x85, 2, 2048}, {0x22, 3, 512},  {0x23, 3, 1024}, {0x25, 3, 2048}, {0x29, 3, 4096},
};

// A zeroed buffer of the heap; MemoryException when it cannot be had.
std::unique_ptr<uint8_t[]> allocateZeroed(uint64_t size) {
    // A size of 0 still gets one byte, so the caller holds a real block; memset then clears 0
    // bytes.
    uint8_t* block = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (block == nullptr) {
        throwException(MemoryException(u"Failed to allocate memory."));
    }
    // Writing the block also makes the system supply its pages now and not inside the timed
    // passes.
    std::memset(block, 0, size);
    return std::unique_ptr<uint8_t[]>(block);
}

// Example: 4 passes of 1000 bytes in half a second's worth of ticks give 8000 bytes per second.
uint64_t rate(uint32_t passes, uint64_t size, int64_t ticks) {
    if (ticks <= 0) {
        return 0;
    }
    // passes x frequency x size / ticks, without overflow
    long double value = static_cast<long double>(passes) * platform::kPerformanceFrequency *
                        static_cast<long double>(size) / static_cast<long double>(ticks);
    // Converting a value beyond 64 bits would be undefined. 1.8e19 lies just below 2^64 (about
    // 1.845e19), so larger results saturate first.
    return value >= 1.8e19L ? UINT64_MAX : static_cast<uint64_t>(value);
}

template <class Pass>
uint64_t measure(uint64_t size, uint32_t passes, Pass pass) {
    int64_t start = 0;
    int64_t end = 0;
    {
        // The priority changes before the first counter reading and after the last, so neither
        // change is timed; the inner block ends it before rate runs.
        ScopedThreadPriority priority(kTimeCritical);
        start = platform::performanceCounter();
        for (uint32_t i = 0; i < passes; ++i) {
            pass();
        }
        end = platform::performanceCounter();
    }
    return rate(passes, size, end - start);
}

}  // namespace

uint32_t getNumberOfProcessors() { return platform::getSystemFigures().numberOfProcessors; }

uint32_t getNumberOfActiveProcessors() {
    return countProcessors(platform::getSystemFigures().activeProcessorMask);
}

// Counts set bits: a mask of 11 (binary 1011) gives 3.
uint32_t countProcessors(uint64_t mask) { return static_cast<uint32_t>(__builtin_popcountll(mask)); }

CpuidRegisters queryCpuid(uint32_t leaf) { return platform::queryCpuid(leaf, 0); }

bool isCpuidLeafSupported(uint32_t leaf) {
    // Basic and extended leaves form two ranges, each with its limit in EAX of its first leaf:
    // leaf 4 is compared with the answer to 0, and 0x80000001 with the answer to 0x80000000.
    if (leaf < 0x80000000u) {
        return queryCpuid(0).eax >= leaf;
    }
    return queryCpuid(0x80000000u).eax >= leaf;
}

uint32_t getMaxExtendedCpuidLeaf() { return queryCpuid(0x80000000u).eax; }

std::string getProcessorVendor() {
    CpuidRegisters leaf0 = queryCpuid(0);
    char vendor[12];
    // The text is spread over EBX, EDX and ECX in that order, as in "Genu", "ineI", "ntel". It has
    // no terminator, hence the explicit length of 12.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    return std::string(vendor, 12);
}

bool supportsProcessorFeature(int32_t feature) {
    if (feature >= 0 && feature <= 9) {
        CpuidRegisters leaf1 = queryCpuid(1);
        if (!leaf1.valid) {
            return false;
        }
        switch (feature) {
            case PF_FPU:
                return (leaf1.edx & 1u) != 0;
            case PF_CMPXCHG16B:
                return (leaf1.ecx >> 13 & 1u) != 0;
            case PF_CMPXCHG8B:
                return (leaf1.edx >> 8 & 1u) != 0;
            case PF_RDTSC:
                return (leaf1.edx >> 4 & 1u) != 0;
            case PF_SERIAL_NUMBER:
                return (leaf1.edx >> 18 & 1u) != 0;
            case PF_MMX:
                return (leaf1.edx >> 23 & 1u) != 0;
            // PF_MMX2 shares the SSE bit, because SSE brought those MMX extensions with it.
            case PF_MMX2:
            case PF_SSE:
                return (leaf1.edx >> 25 & 1u) != 0;
            case PF_SSE2:
                return (leaf1.edx >> 26 & 1u) != 0;
            default:  // PF_SSE3
                return (leaf1.ecx & 1u) != 0;
        }
    }
    if (feature >= PF_AMD_MMX && feature <= PF_SSE4A) {
        // The leaf limit is tested before leaf 0x80000001 is read. Other vendors answer false even
        // where they set one of these bits.
        if (!extendedLeafAvailable() || !isVendor("AuthenticAMD")) {
            return false;
        }
        CpuidRegisters ext = queryCpuid(0x80000001u);
        switch (feature) {
            case PF_AMD_MMX:
                return (ext.edx >> 22 & 1u) != 0;
            case PF_3DNOW:
                return (ext.edx >> 31 & 1u) != 0;
            case PF_3DNOWEXT:
                return (ext.edx >> 30 & 1u) != 0;
            default:  // PF_SSE4A
                return (ext.ecx >> 6 & 1u) != 0;
        }
    }
    if (feature == PF_HYPER_THREADING) {
        if (!isVendor("GenuineIntel")) {
            return false;
        }
        CpuidRegisters leaf1 = queryCpuid(1);
        // Shifts bind tighter than &, so this reads bits 8 to 11 (family) and 20 to 27 (extended
        // family). Bit 28 of EDX alone does not decide: the count in EBX bits 16 to 23 has to
        // exceed 1 as well.
        bool family = (leaf1.eax >> 8 & 0xF) == 0xF || (leaf1.eax >> 20 & 0xFF) != 0;
        return leaf1.valid && family && (leaf1.edx >> 28 & 1u) != 0 && (leaf1.ebx >> 16 & 0xFF) > 1;
    }
    if (feature == PF_MULTICORE) {
        if (!isVendor("GenuineIntel")) {
            return false;
        }
        CpuidRegisters leaf4 = queryCpuid(4);
        return leaf4.valid && (leaf4.eax >> 26) != 0;
    }
    return false;  // PF_SSE4 has no test; other codes are unknown
}

uint32_t getLogicalProcessorsPerPackage() {
    // The feature test guards the field: where it fails the answer is 1, whatever EBX holds.
    return supportsProcessorFeature(PF_HYPER_THREADING) ? queryCpuid(1).ebx >> 16 & 0xFF : 1;
}

uint32_t getCoresPerPackage() {
    // The field holds the count less one, so 3 means 4 cores.
    return supportsProcessorFeature(PF_MULTICORE) ? (queryCpuid(4).eax >> 26) + 1 : 1;
}

uint32_t measureProcessorSpeed() {
    // The time stamp counter is the clock being measured, so without it there is no result.
    if (!supportsProcessorFeature(PF_RDTSC)) {
        return 0;
    }
    uint64_t t0 = 0;
    uint64_t t1 = 0;
    int64_t q0 = 0;
    int64_t q1 = 0;
    {
        ScopedThreadPriority priority(kTimeCritical);
        // One processor for the whole stretch: the lowest of the thread's own
        // mask, as a container may not offer processor 0.
        uint64_t saved = 0;
        // The expression keeps the lowest set bit, so 6 becomes 2. Pinning makes both readings
        // come from one processor's counter. If it fails, the measurement goes on unpinned and the
        // mask is left alone afterwards.
        bool pinned = platform::getThreadAffinity(saved) && saved != 0 &&
                      platform::setThreadAffinity(saved & (~saved + 1));
        // Both ends read the two clocks in the same order, so the small gap between the readings
        // largely cancels out.
        t0 = platform::readTimeStampCounter();
        q0 = platform::performanceCounter();
        Thread::sleep(15000);
        t1 = platform::readTimeStampCounter();
        q1 = platform::performanceCounter();
        if (pinned) {
            platform::setThreadAffinity(saved);
        }
    }
    if (q1 <= q0) {
        return 0;
    }
    // Example: 30,000,000 cycles in a hundredth of a second give 3,000,000,000 hertz. The 32-bit
    // result tops out at 4294967295.
    long double hertz = static_cast<long double>(t1 - t0) * platform::kPerformanceFrequency /
                        static_cast<long double>(q1 - q0);
    return hertz >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<uint32_t>(hertz);
}

uint64_t measureMemoryReadBandwidth(uint64_t size, uint32_t passes) {
    uint64_t words = size / 4;
    if (words == 0) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer = allocateZeroed(words * 4);
    const uint32_t* data = reinterpret_cast<const uint32_t*>(buffer.get());
    // Rounded down to whole groups of eight, since the loop reads up to data[i + 7]: a size of 100
    // gives 25 words, of which 24 are read.
    const uint64_t count = words / 8 * 8;
    // The volatile store gives the sum a visible effect; without it the compiler could drop the
    // reads.
    volatile uint32_t sink = 0;
    return measure(size, passes, [&] {
        uint32_t sum = 0;
        for (uint64_t i = 0; i < count; i += 8) {
            sum += data[i] + data[i + 1] + data[i + 2] + data[i + 3] + data[i + 4] + data[i + 5] +
                   data[i + 6] + data[i + 7];
        }
        sink = sink + sum;
    });
}

uint64_t measureMemoryWriteBandwidth(uint64_t size, uint32_t passes) {
    uint64_t words = size / 4;
    if (words == 0) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer = allocateZeroed(words * 4);
    // volatile makes the compiler carry out each store although nothing reads the buffer.
    volatile uint32_t* data = reinterpret_cast<volatile uint32_t*>(buffer.get());
    const uint64_t count = words / 8 * 8;
    return measure(size, passes, [&] {
        for (uint64_t i = 0; i < count; i += 8) {
            for (uint64_t j = 0; j < 8; ++j) {
                data[i + j] = 0xDEADDEADu;
            }
        }
    });
}

uint64_t measureMemoryClearBandwidth(uint64_t size, uint32_t passes) {
    std::unique_ptr<uint8_t[]> buffer = allocateZeroed(size);
    // The pointer itself is volatile, not the bytes: it is reloaded for each pass, so the compiler
    // cannot treat the memset as a dead store.
    uint8_t* volatile target = buffer.get();
    return measure(size, passes, [&] { std::memset(target, 0, size); });
}

uint64_t measureMemoryCopyBandwidth(uint64_t size, uint32_t passes) {
    std::unique_ptr<uint8_t[]> source = allocateZeroed(size);
    std::unique_ptr<uint8_t[]> target = allocateZeroed(size);
    // Volatile for the same reason as in the clear. Source and target are separate blocks because
    // memcpy must not be given overlapping ones.
    uint8_t* volatile to = target.get();
    return measure(size, passes, [&] { std::memcpy(to, source.get(), size); });
}

uint32_t getVirtualMachineType() { return 0; }

// Decided when compiled: a 32-bit x86 build answers 1 even on a 64-bit processor.
uint32_t getProcessorArchitecture() {
#if defined(__x86_64__)
    return 3;
#elif defined(__i386__)
    return 1;
#else
    return 0;
#endif
}

uint32_t getInitialApicId() {
    CpuidRegisters leaf1 = queryCpuid(1);
    // 0 is also a possible APIC id, so it does not prove that the leaf was invalid.
    return leaf1.valid ? leaf1.ebx >> 24 : 0;
}

uint32_t getFamily15Code() {
    CpuidRegisters leaf1 = queryCpuid(1);
    // With an extended family of 0 the mask is 15, so a base family of 15 gives 2. With 1 the mask
    // is 16, whose low four bits are clear, so the result is 0.
    return leaf1.valid && (((leaf1.eax >> 20 & 0xFF) + 15) & (leaf1.eax >> 8)) == 15 ? 2 : 0;
}

uint64_t readTimeStampCounter() { return platform::readTimeStampCounter(); }

CacheInformation getCacheInformation() {
    CacheInformation info;
    CpuidRegisters leaf2 = queryCpuid(2);
    if ((leaf2.eax & 0xFF) == 0) {
        return info;
    }
    // Indexed by CacheDescriptor::cache; the entries array below has to keep the same order.
    uint64_t sizes[4] = {};
    auto decode = [&](uint32_t reg, int firstByte) {
        // Bit 31 set marks a register that holds no usable descriptors.
        if ((reg >> 31) != 0 || reg == 0) {
            return;
        }
        for (int byte = 3; byte >= firstByte; --byte) {
            uint8_t code = static_cast<uint8_t>(reg >> (8 * byte));
            for (const CacheDescriptor& descriptor : kDescriptors) {
                if (descriptor.code == code) {
                    // Assigned, not added: when two codes name the same level, the one decoded
                    // later wins.
                    sizes[descriptor.cache] = descriptor.kib * 1024;
                }
            }
        }
    };
    // The low byte of EAX is not a descriptor, so EAX is read from byte 1 up.
    decode(leaf2.eax, 1);
    decode(leaf2.edx, 0);
    decode(leaf2.ecx, 0);
    decode(leaf2.ebx, 0);
    CacheEntry* entries[4] = {&info.level1Instruction, &info.level1Data, &info.level2, &info.level3};
    for (int i = 0; i < 4; ++i) {
        // A level that no listed code named is marked known with size 0.
        entries[i]->known = 1;
        entries[i]->size = sizes[i];
    }
    std::string vendor = getProcessorVendor();
    if (vendor == "AuthenticAMD" && getMaxExtendedCpuidLeaf() >= 0x80000005u) {
        CpuidRegisters l1 = queryCpuid(0x80000005u);
        info.dataLineSize = l1.ecx & 0xFF;
        info.instructionLineSize = l1.edx & 0xFF;
    } else if (vendor == "GenuineIntel") {
        CpuidRegisters leaf1 = queryCpuid(1);
        if (leaf1.valid) {
            // CPUID gives this field in units of 8 bytes: 8 means a 64-byte line.
            info.dataLineSize = (leaf1.ebx >> 8 & 0xFF) * 8;
        }
    }
    return info;
}

// The figure the system reports, in megahertz; measureProcessorSpeed times the processor and
// answers in hertz.
uint32_t getProcessorMegahertz() { return platform::getReportedProcessorMegahertz(); }

std::vector<uint64_t> getIdleProcessorCycleTimes() { return {}; }
