// The drilling-cycle labels of a post processor file: any file gives labels
// or none, each for a known cycle.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "qor/mastercam/DrillCycleLabels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeScratchFile("machine.pst", fuzz::text(data, size));
    std::vector<DrillCycleLabels> labels;
    const bool found = readDrillCycleLabels(path, labels);
    fuzz::check(found == !labels.empty(), "the answer disagrees with the labels");
    for (const DrillCycleLabels& record : labels) {
        fuzz::check(record.cycle >= 0 && record.cycle < 20, "a label record of no known cycle");
    }
    return 0;
}
