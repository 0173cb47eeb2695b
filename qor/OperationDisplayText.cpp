/*
 * Composes the one-line label of an operation from its position, its kind or name, its comment and
 * a bracketed tool description. getOperationDisplayName chooses the pattern by the kind of
 * operation and takes the tool part from getOperationToolText, which converts the dimensions to
 * the wanted unit. Both catch everything and answer an empty string, since an exception leaving a
 * noexcept function would end the process.
 */
#include "qor/OperationDisplayText.h"

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "geometry/Unit.h"
#include "qor/mastercam/Operation.h"

namespace {

const Message TAPERED_TOOL_TEXT = "[%1%2x%3%4, %5deg]";
const Message TOOL_TEXT = "[%1%2x%3%4]";
const Message MILLIMETRES = "mm";
const Message INCHES = "in";
const Message STOCK_MODEL = "Stock model - ";
const Message HOST_MILLING = "Mastercam milling";

constexpr char16_t INVALID_OPERATION[] = u"invalid operation";
constexpr char16_t HOST_OPERATION[] = u"Mastercam";
constexpr int32_t TAPERED_MILL = 13;

}  // namespace

std::u16string getOperationToolText(const mastercam::Operation& operation,
                                    std::optional<int32_t> shown) noexcept {
    try {
        if (operation.isEmpty()) {
            return INVALID_OPERATION;
        }
        const int32_t own = operation.isToolMetric() ? UNIT_MILLIMETERS : UNIT_INCHES;
        // Without a requested unit the tool's own is kept; a requested value other than
        // UNIT_INCHES counts as millimetres.
        const int32_t target =
            shown.has_value() ? (*shown != UNIT_INCHES ? UNIT_MILLIMETERS : UNIT_INCHES) : own;
        // Scales from the tool's unit to the shown one: a 0.5 inch diameter shown in millimetres
        // is multiplied by 25.4 and becomes 12.7. The unit label must follow the target too, or
        // number and label would disagree.
        const double factor = getUnitFactor(own, target);
        const std::u16string unit = getMessageText(target == UNIT_MILLIMETERS ? MILLIMETRES : INCHES);
        const double diameter = operation.getToolDiameter() * factor;
        const double cornerRadius = operation.getToolCornerRadius() * factor;
        if (operation.getToolType() == TAPERED_MILL) {
            // The taper is an angle, so it is passed on without the length factor.
            return format(std::u16string_view(getMessageText(TAPERED_TOOL_TEXT)), diameter, unit,
                          cornerRadius, unit, operation.getToolTaperAngle());
        }
        return format(std::u16string_view(getMessageText(TOOL_TEXT)), diameter, unit, cornerRadius, unit);
    } catch (...) {
        return {};
    }
}

std::u16string getOperationDisplayName(const mastercam::Operation& operation,
                                       std::optional<int32_t> unit) noexcept {
    try {
        // Tested here as well as in the tool text, so that an empty operation gives the bare
        // phrase without a position in front.
        if (operation.isEmpty()) {
            return INVALID_OPERATION;
        }
        // If the tool text fails it comes back empty, and the name is still built, just without
        // its tool part.
        const std::u16string tool = getOperationToolText(operation, unit);
        const uint32_t position = operation.getIndex();
        const std::u16string comment = toWideText(operation.getComment());
        // Stock models are sorted out before the hook test, and their label carries no tool text.
        if (operation.isStockModel()) {
            return format(u"%1 - %2 %3", position, getMessageText(STOCK_MODEL), comment);
        }
        if (!operation.isHookOperation()) {
            const std::u16string kind =
                operation.isMilling() ? getMessageText(HOST_MILLING) : std::u16string(HOST_OPERATION);
            // The separate pattern avoids a doubled blank where the comment would stand. With
            // position 4 and comment "Rough", a milling operation takes the longer one: "4 -
            // Mastercam milling Rough", then the tool.
            if (comment.empty()) {
                return format(u"%1 - %2 %3", position, kind, tool);
            }
            return format(u"%1 - %2 %3 %4", position, kind, comment, tool);
        }
        // Hook operations are labelled by their name; their comment is left out.
        return format(u"%1 - %2 %3", position, toWideText(operation.getName()), tool);
    } catch (...) {
        return {};
    }
}

std::u16string getOperationDisplayNameById(uint32_t id, std::optional<int32_t> unit) noexcept {
    return getOperationDisplayName(mastercam::Operation(id), unit);
}
