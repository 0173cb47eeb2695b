// Defaults files: any file imports whole or changes nothing, and what was
// imported exports to a file that imports back to the same values.

#include <map>
#include <string>

#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "fuzz/FuzzSupport.h"
#include "qor/document/DefaultParameters.h"
#include "qor/document/DefaultsExchange.h"

namespace {

using Values = std::map<std::u16string, std::u16string>;

// Both the snapshot and the reset go through this key, so they see the same values under index 0,
// the one the imports and exports use.
RegistryKey defaults() {
    return RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(0), RegistryKey::kReadWrite,
                             RegistryKey::kDefaultView);
}

Values readValues() {
    const RegistryKey key = defaults();
    Values values;
    for (const std::u16string& name : key.getValueNames()) {
        // A value that does not read as text still counts by its name, but two such values compare
        // equal whatever they hold.
        values[name] = key.getText(name).valueOr(u"(not a text)");
    }
    return values;
}

// Clears what the previous input left, then plants one known value, so that a refused import that
// emptied the key would show.
void resetValues() {
    RegistryKey::deleteTree(RegistryKey::kCurrentUser, getDefaultsKeyPath(0), RegistryKey::kDefaultView);
    defaults().setText(u"contour strategy", u"<parameters/>");
}

}  // namespace

// Must run before the first input, because resetValues deletes a whole settings tree, which has to
// be the scratch one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useScratchSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetValues();
    const Values before = readValues();
    const std::u16string file = fromUTF8(fuzz::writeScratchFile("in.qordefaults", fuzz::text(data, size)));
    if (!importDefaultsFromFile(0, file)) {
        fuzz::check(readValues() == before, "a refused file changed the defaults");
        return 0;
    }
    const Values imported = readValues();
    const std::u16string exported = fromUTF8((fuzz::scratchFolder() / "out.qordefaults").string());
    fuzz::check(exportDefaultsToFile(0, exported), "imported defaults do not export");
    // Without this reset the first import's values would still stand, and a second import that did
    // nothing would pass the comparison.
    resetValues();
    fuzz::check(importDefaultsFromFile(0, exported), "an exported file does not import");
    fuzz::check(readValues() == imported, "export and import change the values");
    return 0;
}
