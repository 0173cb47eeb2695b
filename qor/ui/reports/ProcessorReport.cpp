/*
 * Builds the processor section of the system report as one text, line by line. The values come
 * from the object systemFacts() returns, so an installed replacement changes the whole section.
 * Facts that come back as nullopt leave their block out, while the other lines are written
 * regardless. The bandwidth figures are measured while the text is being built, so a call takes as
 * long as those measurements do.
 */
#include <cmath>

#include "base/Format.h"
#include "base/TextConversion.h"
#include "qor/ui/reports/SystemFacts.h"
#include "qor/ui/reports/SystemReport.h"

namespace report {
namespace {

// Pairs the number hasFeature is asked for with the word printed when it answers true.
struct Feature {
    int32_t id;
    const char16_t* name;
};

// The features are printed in the order of this table, not by number: 14 comes before 11, and 7
// has no entry.
constexpr Feature kFeatures[] = {
    {0, u"FPU"},           {1, u"CMPXCHG16B"}, {2, u"CMPXCHG8B"}, {3, u"RDTSC"},
    {4, u"SERIAL_NUMBER"}, {5, u"MMX"},        {6, u"MMX2"},      {8, u"SSE2"},
    {9, u"SSE3"},          {10, u"SSE4"},      {14, u"SSE4A"},    {11, u"AMD_MMX"},
    {12, u"3DNOW"},        {13, u"3DNOWEXT"},  {15, u"HTT"},      {16, u"MULTICORE"},
};

// The numbers are those SystemFacts::processorLayout stores; its 4, for a type it does not
// recognise, ends in the default case.
const char16_t* cacheType(uint32_t type) {
    switch (type) {
        case 0:
            return u"unified";
        case 1:
            return u"instruction";
        case 2:
            return u"data";
        case 3:
            return u"trace";
        default:
            return u"unspecified";
    }
}

// Bit n of the mask stands for logical processor n, so processors 0 to 3 give 15, written in
// hexadecimal.
std::u16string group(uint64_t mask) {
    return format(u"Processor group: %1", toHexText(static_cast<uint32_t>(mask), HEX_PREFIX | HEX_PAD));
}

}  // namespace

// Rates below 1024 are written as they are, larger ones in units of 1024 or 1048576 bytes with at
// most one decimal.
std::u16string formatByteRate(uint64_t rate) {
    if (rate < 1024)
        return toTextG(static_cast<double>(rate)) + u"bytes/s";
    const bool mega = rate >= 1048576;
    const double unit = mega ? 1048576.0 : 1024.0;
    // Cuts off after the first decimal instead of rounding: 1600 / 1024 is 1.5625, times 10 is
    // 15.625, cut to 15, which gives 1.5. This also keeps 1048575 at 1023.9kb/s rather than
    // 1024kb/s.
    const double value = std::trunc(rate / unit * 10) / 10;
    return toTextG(value) + (mega ? u"Mb/s" : u"kb/s");
}

std::u16string getProcessorInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out;
    out += reportLine(u"Architecture: X64");
    out += reportLine(format(u"Vendor id: %1", f.vendorId()));
    std::u16string features;
    for (const Feature& feature : kFeatures) {
        if (!f.hasFeature(feature.id))
            continue;
        // The blank goes before each name but the first, so the list has none at either end.
        if (!features.empty())
            features += u' ';
        features += feature.name;
    }
    out += reportLine(u"Features: " + features);
    out += kLineEnd;
    out += reportLine(format(u"Number of logical processors: %1", f.logicalProcessors()));
    out += reportLine(format(u"Number of cores per physical processor: %1", f.coresPerPackage()));
    out += reportLine(
        format(u"Number of logical processors per physical processor: %1", f.logicalProcessorsPerPackage()));
    if (const auto layout = f.processorLayout()) {
        for (const LogicalProcessorEntry& e : *layout) {
            switch (e.relationship) {
                case LogicalProcessorEntry::Core:
                    // A core whose logical processors do not share units says nothing.
                    if (e.flags & 1) {
                        out += reportLine(group(e.mask));
                        out += reportLine(u"    Sharing functional units");
                    }
                    break;
                case LogicalProcessorEntry::NumaNode:
                    out += reportLine(group(e.mask));
                    out += reportLine(format(u"  NUMA node: %1", e.node));
                    break;
                case LogicalProcessorEntry::Cache:
                    out += reportLine(group(e.mask));
                    out += reportLine(u"  Cache:");
                    out += reportLine(format(u"    Level: L%1", uint32_t{e.level}));
                    // 255 is the mark processorLayout sets for a fully associative cache; an 8-way
                    // cache therefore prints "no".
                    out +=
                        reportLine(format(u"    Associativity: %1", e.associativity == 255 ? u"yes" : u"no"));
                    out += reportLine(format(u"    Line size: %1", uint32_t{e.lineSize}));
                    out += reportLine(format(u"    Size: %1", e.size));
                    out += reportLine(format(u"    Type: %1", cacheType(e.type)));
                    break;
                default:
                    break;
            }
        }
    }
    if (const auto nodes = f.numaNodes()) {
        // An empty list counts as a single node; only nullopt leaves the statement out.
        if (nodes->size() <= 1) {
            out += reportLine(u"Not a NUMA system");
        } else {
            out += reportLine(u"NUMA system:");
            // The index serves as the node number, which holds because SystemFacts::numaNodes
            // collects from node 0 upwards and stops at the first gap.
            for (size_t i = 0; i < nodes->size(); ++i)
                out += reportLine(format(u"  node: %1 / memory: %2bytes / processors: %3",
                                         static_cast<uint32_t>(i), (*nodes)[i].availableMemory,
                                         toHexText((*nodes)[i].processorMask, HEX_PREFIX | HEX_PAD)));
        }
    }
    // The integer division drops the fraction: 2999999999 prints as 2999MHz.
    out += reportLine(format(u"Measured frequency: %1MHz", f.frequency() / 1000000));
    struct Measurement {
        const char16_t* text;
        Bandwidth kind;
        uint64_t size;
        uint32_t repetitions;
    };
    // Repetitions fall as blocks grow: 8192 x 8192 and 131072 x 512 both come to 64 MiB, 33554432
    // x 32 to 1 GiB. Change size and repetitions together, or the running time shifts.
    static constexpr Measurement measurements[] = {
        {u"Cache 1 memory read bandwidth: %1", Bandwidth::Read, 8192, 8192},
        {u"Cache 1 memory write bandwidth: %1", Bandwidth::Write, 8192, 8192},
        {u"Cache 2 memory read bandwidth: %1", Bandwidth::Read, 131072, 512},
        {u"Cache 2 memory write bandwidth: %1", Bandwidth::Write, 131072, 512},
        {u"Memory read bandwidth: %1", Bandwidth::Read, 33554432, 32},
        {u"Memory write bandwidth: %1", Bandwidth::Write, 33554432, 32},
        {u"Memory clear bandwidth: %1", Bandwidth::Clear, 33554432, 32},
        {u"Memory copy bandwidth: %1", Bandwidth::Copy, 33554432, 32},
    };
    for (const Measurement& m : measurements)
        out += reportLine(format(m.text, formatByteRate(f.measureBandwidth(m.kind, m.size, m.repetitions))));
    out += kLineEnd;
    const uint32_t machine = f.virtualMachine();
    out += reportLine(format(u"Virtual machine: %1", machine == 1   ? u"Microsoft Virtual PC"
                                                     : machine == 2 ? u"VMWare"
                                                     : machine == 3 ? u"QEMU"
                                                                    : u"no"));
    return out;
}

}  // namespace report
