#pragma once
// The strategy of one of the add-in's operations as the host learns it: from
// the text the add-in's "get_operation_info" function (found through its
// exported "get_function") hands out, one "name=value" per line.

#include <cstdint>
#include <string>

namespace qorhost {

// The value of the "strategy" line of an operation-information text; empty
// when it has none. What follows a '#' on a line is not read.
std::string strategyKey(const std::string& information);

// The strategy key in the summary's words ("parallel-roughing" reads
// "parallel roughing"); a key this host does not know stands as it is.
std::string strategyTitle(const std::string& key);

// The strategy of the operation in the summary's words, asked of the loaded
// add-in module `module` on the host's interface thread; empty with the reason
// in `error` when the add-in cannot tell it.
std::string operationStrategy(const std::string& module, int32_t operation, std::string& error);

}  // namespace qorhost
