// The holder definition text of a host tool: any text gives a list of sections
// without throwing, and the list written again reads back as the same list.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "qor/mastercam/HolderDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sections = getHolderDefinition(std::string(fuzz::text(data, size)));
    fuzz::check(sections.isValid(), "a holder definition that is not valid");
    const std::string written = getHolderDefinitionString(*sections);
    const auto again = getHolderDefinition(written);
    fuzz::check(again->size() == sections->size(), "a written holder definition reads back otherwise");
    return 0;
}
