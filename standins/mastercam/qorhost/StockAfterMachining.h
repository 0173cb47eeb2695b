#pragma once
// The stock after machining: the active machine group's stock box cut by the
// NCI of the given operations in order, in the stock simulation, written as a
// binary STL.

#include <cstdint>
#include <string>
#include <vector>

namespace qorhost {

// False with the reason in `error` when the host has no box stock, an
// operation's NCI cannot be read, or the simulation or the file fails.
bool writeStockAfterMachining(const std::vector<int32_t>& operations, const std::string& path,
                              std::string& error);

}  // namespace qorhost
