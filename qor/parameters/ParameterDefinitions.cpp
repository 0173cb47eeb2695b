/*
 * Converts millimetre values to a set's unit, picks the default direction of a strategy and turns
 * lists of defaults into containers, where insert drops repeated identifiers.
 */
#include "qor/parameters/ParameterDefinitions.h"

// With inches, 50 becomes 2.0; with any other unit it stays 50.
double toUnit(double millimetres, Unit unit) {
    return unit == UNIT_INCHES ? millimetres / 25.0 : millimetres;
}

int32_t getDefaultDirection(Strategy::Type type) {
    switch (type) {
        case Strategy::CONTOUR:
        case Strategy::POCKET:
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::ADAPTIVE_CLEARING_2D:
        case Strategy::CONTOUR_2D:
        case Strategy::POCKET_2D:
        case Strategy::HYBRID:
            return 1;
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
            return 2;
        default:
            return 0;
    }
}

ParameterContainer toContainer(std::span<const DefaultEntry> entries) {
    ParameterContainer container;
    for (const DefaultEntry& entry : entries) {
        container.insert(entry.first, entry.second);
    }
    return container;
}
