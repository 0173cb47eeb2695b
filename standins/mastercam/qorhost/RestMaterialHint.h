#pragma once
// A roughing computes from the part's top unless rest material tells the
// kernel of the stock: the hint the host program gives when an operation
// roughs without rest material below a stock box that stands above the part.

#include <cstdint>
#include <string>

namespace qorhost {

// The hint for the operation (its strategy in the summary's words, the part
// the kernel saw as STL, in millimetres), or empty: not a roughing, rest
// material chosen in the add-in's set (asked of the loaded add-in `module`), no
// box stock, or the stock's top within the tolerance of the part's. Heights are
// compared and said in the part's unit.
std::string restMaterialHint(const std::string& strategy, const std::string& module, int32_t operation,
                             const std::string& partStl);

}  // namespace qorhost
