/*
 * Turns one tool into the rows of a property list: one function gives the label for an index,
 * another the tool's value at the same index, and the two agree only through their shared
 * numbering. Lengths go through a common formatter that writes inches as fractions where it can,
 * while type, coolant and material words come from neighbouring text tables. Labels and words are
 * looked up at each call; only the fractions are prepared in advance.
 */
#include "qor/tools/ToolPropertyTexts.h"

#include <array>
#include <cmath>
#include <numeric>
#include <string>

#include "base/FormatPrintf.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/tools/ToolTypeText.h"
#include "qor/tools/ToolWords.h"

namespace {

// The position in this table is the property index, and the cases of propertyText use the same
// numbers, so an entry inserted in the middle would shift the later labels away from their values.
// Entry 28 also serves as the label for an index past the end.
const Message NAMES[] = {
    "Category",
    "Type",
    "Unit",
    "Description",
    "Manufacturer",
    "Product id",
    "Material",
    "Coolant",
    "Number",
    "Diameter offset",
    "Length offset",
    "Diameter",
    "Tip diameter",
    "Corner radius",
    "Taper angle",
    "Flute length",
    "Shoulder length",
    "Shaft diameter",
    "Body length",
    "Number of flutes",
    "Spindle RPM",
    "Clockwise",
    "Cutting feedrate",
    "Plunge feedrate",
    "Retraction feedrate",
    "Minimum diameter",
    "Maximum radial step (%%)",
    "Maximum axial step",
    "Unspecified",
    "Finishing",
    "Roughing",
};
// Must stay the index of the label with the doubled percent sign, the one label that propertyName
// formats.
constexpr uint32_t kRadialStepName = 26;

const Message UNSPECIFIED_VALUE = "unspecified";
const Message INCHES = "inches";
const Message MILLIMETERS = "millimeters";
const Message YES = "yes";
const Message NO = "no";
const Message DEGREES = "deg";

// k/64 in lowest terms for k = 1 to 63.
const std::array<std::u16string, 64> kFractions = [] {
    // Slot 0 stays empty, because lengthText returns before it would look up a zero fraction. For
    // k = 24 the divisor is 8, which gives 3/8.
    std::array<std::u16string, 64> texts;
    for (uint32_t k = 1; k < 64; ++k) {
        const uint32_t divisor = std::gcd(k, 64U);
        texts[k] = toText(k / divisor) + u"/" + toText(64 / divisor);
    }
    return texts;
}();

std::u16string yesNo(bool flag) { return getMessageText(flag ? YES : NO); }

}  // namespace

std::u16string propertyName(uint32_t index) {
    if (index >= std::size(NAMES)) {
        return getMessageText(NAMES[28]);
    }
    const std::u16string name = getMessageText(NAMES[index]);
    // Formatting without arguments turns the doubled percent sign into a single one.
    return index == kRadialStepName ? formatPrintfArguments(name, {}) : name;
}

std::u16string lengthText(double length, int32_t unit) {
    if (unit == 1) {
        return toTextG(length) + u"mm";
    }
    if (unit != 0) {
        return {};
    }
    // The upper bound keeps the cast of the whole part within uint32_t. Negative values and NaN
    // fail the test and take the general form at the end.
    if (length >= 0 && length <= 1000000) {
        const double whole = std::trunc(length);
        const double sixtyFourths = (length - std::floor(length)) * 64;
        const double k = std::trunc(sixtyFourths);
        const double rest = sixtyFourths - k;
        // The 64ths must come out whole but for rounding noise. 1.375 gives whole 1 and 0.375 * 64
        // = 24 with rest 0, hence 1 3/8; 1.3 gives 19.2, and the rest of 0.2 leads to the general
        // form.
        if (rest > -1e-9 && rest < 1e-9) {
            const std::u16string inches = toText(static_cast<uint32_t>(whole));
            const auto fraction = static_cast<uint32_t>(k);
            if (fraction == 0) {
                return inches + u"\"";
            }
            // Below one inch the whole part is dropped, so 0.375 reads 3/8 and not 0 3/8.
            return (whole > 0 ? inches + u" " : std::u16string()) + kFractions[fraction] + u"\"";
        }
    }
    return toTextG(length) + u"\"";
}

std::u16string propertyText(const ToolSpecification& tool, uint32_t index) {
    // Index 28 has no case of its own and reaches the default, whose text agrees with its label.
    switch (index) {
        case 0:
            return toolKindText(1);  // every tool of the library is listed as a milling tool
        case 1:
            return toolTypeText(tool.type);
        case 2:
            return tool.unit == 0   ? getMessageText(INCHES)
                   : tool.unit == 1 ? getMessageText(MILLIMETERS)
                                    : getMessageText(UNSPECIFIED_VALUE);
        case 3:
            return tool.description;
        case 4:
            return tool.manufacturer;
        case 5:
            return tool.productId;
        case 6:
            return materialText(tool.material);
        case 7:
            return coolantText(tool.coolant);
        case 8:
            return toText(tool.number);
        case 9:
            return toText(static_cast<uint32_t>(tool.diameterOffset));
        case 10:
            return toText(static_cast<uint32_t>(tool.lengthOffset));
        case 11:
            return lengthText(tool.diameter, tool.unit);
        case 12:
            return lengthText(tool.tipDiameter, tool.unit);
        case 13:
            return hasCornerRadius(tool.type) ? lengthText(tool.cornerRadius, tool.unit) : std::u16string();
        case 14:
            return hasTaperAngle(tool.type) ? toTextG(tool.taperAngle) + getMessageText(DEGREES)
                                            : std::u16string();
        case 15:
            return lengthText(tool.fluteLength, tool.unit);
        case 16:
            return lengthText(tool.shoulderLength, tool.unit);
        case 17:
            return lengthText(tool.getShaftDiameter(), tool.unit);
        case 18:
            return lengthText(tool.bodyLength, tool.unit);
        case 19:
            return toText(tool.numberOfFlutes);
        case 20:
            return toTextG(tool.spindleSpeed);
        case 21:
            return yesNo(tool.clockwise);
        case 22:
            return toText(tool.cuttingFeedrate);
        case 23:
            return toText(tool.plungeFeedrate);
        case 24:
            return toText(tool.retractionFeedrate);
        case 25:
            return toText(tool.minimumDiameter);
        case 26:
            return toText(tool.maximumRadialStep);
        case 27:
            return toText(tool.maximumAxialStep);
        case 29:
            // Bit 0 of the capabilities means finishing and bit 1 roughing, as in
            // ToolSpecification::exportToXML.
            return yesNo((tool.capabilities & 1U) != 0);
        case 30:
            return yesNo((tool.capabilities & 2U) != 0);
        default:
            return getMessageText(UNSPECIFIED_VALUE);
    }
}
