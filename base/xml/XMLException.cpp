/*
 * Throws a COMException carrying a failed call's code and description.
 */
#include "base/xml/XMLException.h"

void throwCOMException(int32_t code, std::u16string description) {
    throwException(COMException(code, std::move(description)));
}
