#pragma once
// The add-in's tool record: the NC tool (kind, geometry, numbers, texts) and the
// data that travels with it between the host and the add-in. A plain value.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/NCTool.h"
#include "qor/tools/Coolant.h"

class ToolSpecification : public NCTool {
public:
    // A bull nose end mill, every size 0.
    ToolSpecification();

    // Appends translated warnings about doubtful but legal values: holder
    // diameter against the arbor, holder diameter and length set alone, feed
    // rates without a spindle speed, feed rates above the retraction feed rate.
    void validate(std::vector<std::u16string>& warnings) const;

    double cuttingFeedrate = 0;
    double plungeFeedrate = 0;
    double retractionFeedrate = 0;
    std::string hostName;  // the host's tool assembly the tool came from
    std::string hostText;  // a further text of the host's tool, carried unchanged
    int32_t cycleType = 0;
    double peck1 = 0;
    double peck2 = 0;
    double peckClearance = 0;
    double dwell = 0;
    double chipBreak = 0;
    Coolant hostCoolant;
    int32_t profileId = 0;
    bool custom = false;
};
