#pragma once
// The one-line text that names an operation in every list, log line and
// report, and the short tool text inside it. Built on demand from the table's
// copy of the record; the translated words follow the current locale.

#include <cstdint>
#include <optional>
#include <string>

namespace mastercam {
class Operation;
}

// "[10mmx0.5mm]", or with the taper angle for a tapered mill
// "[0.25inx0in, 3deg]"; "invalid operation" for an empty handle.
// With `unit` (UNIT_INCHES or UNIT_MILLIMETERS) the sizes are given in that
// unit, as a sheet of that unit lists the operations.
std::u16string getOperationToolText(const mastercam::Operation& operation,
                                    std::optional<int32_t> unit = std::nullopt) noexcept;
// "7 - Scallop [6mmx3mm]" for a C-hook operation, "4 - Stock model -  Block"
// for a stock model, "2 - Mastercam milling Roughing [..]" for the host's own;
// "invalid operation" for an empty handle.
std::u16string getOperationDisplayName(const mastercam::Operation& operation,
                                       std::optional<int32_t> unit = std::nullopt) noexcept;
// The display name of the table's operation with the identifier.
std::u16string getOperationDisplayNameById(uint32_t id, std::optional<int32_t> unit = std::nullopt) noexcept;
