#pragma once
// The type name of the object a handle names, as the system's object query
// answers it: "Event", "Mutant", "Semaphore", "Thread" or "File".

#include <string>

#include "platform/os/HandleTable.h"

namespace platform {

// False for a handle that names nothing or an object without a type name.
bool queryObjectTypeName(NativeHandle handle, std::u16string& name);
using QueryObjectTypeNameFunction = bool (*)(NativeHandle handle, std::u16string& name);

}  // namespace platform
