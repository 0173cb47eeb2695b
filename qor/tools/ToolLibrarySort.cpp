// The orders of ToolLibrary::sort.

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/Unit.h"
#include "qor/tools/ToolLibrary.h"

namespace {

// Ascending with every NaN after every number: a strict weak order even for a
// library that brings NaN lengths, which std::sort needs to stay in bounds.
bool realBefore(double a, double b) {
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

// -1 when a comes first, 1 when b does, 0 when neither.
int compareReals(double a, double b) {
    if (realBefore(a, b)) {
        return -1;
    }
    return realBefore(b, a) ? 1 : 0;
}

double inMillimeters(const ToolSpecification& tool, double length) {
    return length * getUnitFactor(tool.unit, UNIT_MILLIMETERS);
}

// Code unit by code unit as unsigned 16-bit values; a prefix first.
bool textBefore(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// Number, then diameter, corner radius and taper angle. The lengths are compared
// in millimetres: converting b's into a's unit instead can make two tools of
// different units each come before the other by a rounding step, which
// std::sort does not survive.
bool defaultBefore(const ToolSpecification& a, const ToolSpecification& b) {
    if (a.number != b.number) {
        return a.number < b.number;
    }
    if (const int order = compareReals(inMillimeters(a, a.diameter), inMillimeters(b, b.diameter));
        order != 0) {
        return order < 0;
    }
    if (const int order = compareReals(inMillimeters(a, a.cornerRadius), inMillimeters(b, b.cornerRadius));
        order != 0) {
        return order < 0;
    }
    return realBefore(a.taperAngle, b.taperAngle);
}

}  // namespace

void ToolLibrary::sort(int32_t column) {
    using Before = std::function<bool(const ToolSpecification&, const ToolSpecification&)>;
    Before before;
    switch (column) {
        case 0:
            before = [](const auto& a, const auto& b) { return a.number < b.number; };
            break;
        case 1:
            before = [](const auto& a, const auto& b) { return a.type < b.type; };
            break;
        case 2:
            before = [](const auto& a, const auto& b) {
                return realBefore(inMillimeters(a, a.diameter), inMillimeters(b, b.diameter));
            };
            break;
        case 3:
            before = [](const auto& a, const auto& b) {
                return realBefore(inMillimeters(a, a.cornerRadius), inMillimeters(b, b.cornerRadius));
            };
            break;
        case 4:
            before = [](const auto& a, const auto& b) { return realBefore(a.taperAngle, b.taperAngle); };
            break;
        case 5:
            before = [](const auto& a, const auto& b) { return textBefore(a.description, b.description); };
            break;
        case 6:
            before = [](const auto& a, const auto& b) { return textBefore(a.manufacturer, b.manufacturer); };
            break;
        case 7:
            before = [](const auto& a, const auto& b) { return textBefore(a.productId, b.productId); };
            break;
        default:
            before = defaultBefore;
            break;
    }
    std::sort(tools.begin(), tools.end(), before);
}
