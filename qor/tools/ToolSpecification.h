#pragma once
// The add-in's tool record: the NC tool (kind, geometry, numbers, texts) and the
// data that travels with it between the host and the add-in. A plain value.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/NCTool.h"
#include "qor/tools/Coolant.h"

namespace DOM {
class Node;
}

// The URI of the stand-alone tool document's namespace.
const std::u16string& toolNamespace();

class ToolSpecification : public NCTool {
public:
    // A bull nose end mill, every size 0.
    ToolSpecification();

    // The base record's rules, then every feed rate not above 0 (NaN too) becomes 0.
    void normalize();

    // Appends the tool's "tool" element, in `namespaceURI`, as the last child of
    // `parent`. A failing DOM call throws and appends nothing. A type without a
    // word (a custom profile, 33) is written as its code, which reads back.
    void exportToXML(const DOM::Node& document, const DOM::Node& parent,
                     const std::u16string& namespaceURI) const;
    // The stand-alone tool document: declaration, stylesheet, comment and a root
    // "tool" holding the tool's element; empty on any failure.
    DOM::Node createDocument() const;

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
