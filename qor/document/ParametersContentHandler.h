#pragma once
// Reads a parameters document into a parameter set, in place: a state machine
// over the element depth that checks the document's frame and hands the
// elements of each section to that section's reader. The first element it cannot
// accept stops the read; what was stored before stays in the set.

#include <cstdint>
#include <string>

#include "base/xml/SAXContentHandler.h"

class Parameters;

class ParametersContentHandler : public SAXContentHandler {
public:
    // The states of the reader; a strategy section's rest material follows its section's state.
    enum State : int32_t {
        BEFORE_ROOT = 0,
        ROOT = 1,
        META = 2,
        TOOL = 3,
        HOLDER = 5,
        LINKING = 7,
        SWARF = 8,
        CONTOUR = 9,
        POCKET = 11,
        FACING = 13,
        PROJECT = 15,
        HYBRID = 17,
        HORIZONTAL_CLEARING = 19,
        SCALLOP = 21,
        PENCIL = 23,
        PARALLEL = 25,
        PARALLEL_ROUGHING = 27,
        RADIAL = 29,
        SPIRAL = 31,
        ADAPTIVE_CLEARING = 33,
        ADAPTIVE_CLEARING_2D = 35,
        POCKET_2D = 36,
        CONTOUR_2D = 37,
        GEOMETRY = 38,
        BOUNDARIES = 39,
        FILLET = 40,
        TOOLPATH = 41,
        OPERATION = 42,
        OPERATION_TITLE = 43,
        OPERATION_COMMENT = 44,
        OPERATION_MEMO = 45,
    };

    ParametersContentHandler(int32_t unit, Parameters& target);
    ~ParametersContentHandler() override;

    bool startDocument() override;
    bool endDocument() override;
    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string& qName, const SAXAttributes& attributes) override;
    bool endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                    const std::u16string& qName) override;
    bool characters(const std::u16string& text) override;

    // What the section readers reach.
    Parameters& getTarget() { return target_; }
    int32_t getExpectedUnit() const { return unit_; }
    int32_t getState() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    void setRetractionPolicyText(const std::u16string& text) { retractionPolicy_ = text; }
    // Whether the read stopped at a section written for another unit.
    bool isOfOtherUnit() const { return otherUnit_; }

private:
    bool startSection(const std::u16string& localName, const SAXAttributes& attributes);

    int32_t unit_;
    int32_t state_ = BEFORE_ROOT;
    uint32_t depth_ = 0;
    Parameters& target_;
    std::u16string retractionPolicy_;
    std::u16string characters_;
    bool otherUnit_ = false;
};
