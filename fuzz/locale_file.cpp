// Locale files: whatever a file holds, a locale read from it, saved (with the
// texts known only from the file) and read again after a fresh start-up has
// the same description, country, meta text and message texts.

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/xml/XMLException.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Snapshot {
    std::u16string description;
    std::u16string country;
    std::u16string meta;
    std::vector<std::u16string> texts;
    std::vector<int32_t> states;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Locale* locale, size_t slots) {
    Snapshot s{Locale::getDescription(locale), Locale::getCountry(locale), Locale::getMeta(locale), {}, {}};
    for (uint32_t id = 0; id < slots; ++id) {
        s.texts.push_back(locale->getMessageText(id));
        s.states.push_back(Locale::getMessageState(locale, id));
    }
    return s;
}

// The table as start-up leaves it: the native locale current and the
// program's texts registered.
void startUp() {
    destroyLocales();
    Locale* native = getNativeLocale(u"Built-in");
    native->setCountry(u"en");
    setCurrentLocale(native);
    static const Message abort{"Abort"};
    static const Message retry{"Retry"};
    static const Message unable{"Unable to open the file '%1'."};
    static const Message spacing{"Spacing"};
    static const Message* const records[] = {&abort, &retry, &unable, &spacing};
    registerMessages(records, std::size(records));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startUp();
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("locale.xml", fuzz::text(data, size)));
    Locale* first = nullptr;
    try {
        first = loadLocale(path);
    } catch (const DOM::SAXParseException&) {
        return 0;
    }
    fuzz::check(first != nullptr, "no XML parser for a locale file");
    const size_t slots = first->getMessageSlotCount();
    const Snapshot before = snapshot(first, slots);
    const std::u16string copy = fromUTF8(fuzz::scratchFolder().string() + "/saved.xml");
    fuzz::check(saveLocale(first, copy, LOCALE_WRITE_FILE_TEXTS), "a locale read could not be saved");

    startUp();
    Locale* second = nullptr;
    try {
        second = loadLocale(copy);
    } catch (const DOM::SAXParseException&) {
        fuzz::check(false, "a saved locale does not read back");
    }
    fuzz::check(second != nullptr && snapshot(second, slots) == before, "a saved locale reads back changed");
    destroyLocales();
    return 0;
}
