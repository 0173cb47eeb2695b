// Parameters documents: any text reads or fails without harm, also as an
// imported document, and a set that read writes a document that reads back to
// the same entries.

#include <exception>
#include <string>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "fuzz/FuzzSupport.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = fromUTF8Or1252(fuzz::text(data, size));
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        // The import of a chosen document starts from an empty set and takes
        // only one naming its strategy, completed by that strategy's defaults.
        Parameters imported;
        if (readParametersFromText(text, unit, imported) && imported.contains(ParameterID::STRATEGY)) {
            try {
                imported.addDefaults(imported.get<Strategy::Type>(ParameterID::STRATEGY), unit, false);
                fuzz::check(imported.contains(ParameterID::STRATEGY), "the completed set lost its strategy");
            } catch (const std::exception&) {
                // Refused by the import as an unreadable document.
            }
        }
        // One start for every set: a new set records the time it was made.
        const Parameters start(Strategy::CONTOUR, unit);
        Parameters set = start;
        if (!readParametersFromText(text, unit, set)) {
            continue;
        }
        // As the callers do, the set gets the defaults of the strategy it read.
        const auto complete = [unit](Parameters& read) {
            read.addDefaults(read.get<Strategy::Type>(ParameterID::STRATEGY), unit, false);
        };
        complete(set);
        const DOM::Node document = createParametersDocument(set, unit);
        fuzz::check(!document.isEmpty(), "a set that read gives no document");
        Parameters again = start;
        fuzz::check(readParametersFromText(DOM::getXML(document), unit, again),
                    "a written document does not read");
        complete(again);
        Parameters twice = start;
        readParametersFromText(DOM::getXML(createParametersDocument(again, unit)), unit, twice);
        complete(twice);
        fuzz::check(again.getEntries() == twice.getEntries(), "writing and reading is no fixpoint");
    }
    return 0;
}
