/*
 * Exercises the localization layer from message ids up to formatted text. Programs register a text
 * and get an id, a locale maps that id to a translation, and the current locale answers lookups,
 * with the native text as the fallback. Cases that touch the table of locales or the message ids
 * derive from the fixture that resets both. The country, comparison and buffer cases are plain
 * tests, because they call free functions or use a locale of their own. Within a case the order
 * matters: ids must be registered before a translation can be placed at their index.
 */
#include <string>
#include <vector>

#include "base/locale/LanguageRules.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/tests/LocaleFixture.h"

namespace {

using LocaleTranslation = LocaleStateTest;

// Registers texts until the next id is `next`.
void registerUntil(uint32_t next) {
    // A new text takes the next free id, so the text "filler 300" ends up under id 300. Nothing is
    // registered when the next id has already reached the bound.
    for (uint32_t i = getNextMessageId(); i < next; ++i) {
        registerFileMessage("filler " + std::to_string(i));
    }
}

// Slots come in blocks of 256, and reading an id is enough to grow the table. Id 300 needs (300 /
// 256 + 1) * 256 = 512 slots, and id 256 is the first that needs the second block.
TEST_F(LocaleTranslation, MessageTablesGrowInSteps) {
    // Ids up to 699 must exist first, since an id never handed out does not grow a table.
    registerUntil(700);
    struct Case {
        uint32_t id;
        std::size_t slots;
    };
    // A new locale for each case keeps the growth of one read from hiding that of the next.
    for (Case c : {Case{300, 512}, Case{255, 256}, Case{256, 512}, Case{0, 256}}) {
        Locale locale(u"Growth");
        EXPECT_EQ(locale.getMessage(c.id)->state, LOCALE_MESSAGE_UNTRANSLATED);
        EXPECT_EQ(locale.getMessageSlotCount(), c.slots) << c.id;
    }
    Locale locale(u"Set");
    locale.setMessage(5, u"five");
    // Setting a text makes room for the registered ids, not just for id 5: the highest is 699, and
    // three blocks of 256 cover it.
    EXPECT_EQ(locale.getMessageSlotCount(), 768u);
}

// Follows one translated and one untranslated text through the different ways of reading a
// message. The native locale is set up first because it supplies the text wherever the German one
// has none.
TEST_F(LocaleTranslation, UntranslatedTextsFallBackToEnglish) {
    Locale* native = getNativeLocale(u"Built-in");
    native->setCountry(u"en");
    setCurrentLocale(native);
    Message abort{"Abort"};
    Message close{"Close"};
    const uint32_t abortId = abort.getId();
    const uint32_t closeId = close.getId();

    // The index in this list is the message id, and an entry left empty counts as not translated.
    // That is why only "Abort" gets a German text here.
    std::vector<std::u16string> translations(256);
    translations[abortId] = u"Abbrechen";
    Locale* german = findOrCreateLocale(u"Deutsch", translations);
    german->setCountry(u"de");
    setCurrentLocale(german);
    EXPECT_EQ(getCurrentLocale(), german);
    EXPECT_EQ(getMessageText(abortId), u"Abbrechen");
    EXPECT_EQ(getMessageText(closeId), u"Close");
    EXPECT_EQ(std::u16string(getMessageChars(closeId)), u"Close");
    EXPECT_EQ(getMessageTextPlus(abortId, u"..."), u"Abbrechen...");
    EXPECT_EQ(prefixedMessageText(u"&", closeId), u"&Close");
    EXPECT_EQ(Locale::getMessageState(german, abortId), 0);
    EXPECT_EQ(Locale::getMessageState(german, closeId), LOCALE_MESSAGE_UNTRANSLATED);

    // Setting a text also clears the untranslated state, so the fallback stops at once for this
    // id.
    german->setMessage(closeId, u"Schliessen");
    EXPECT_EQ(getMessageText(closeId), u"Schliessen");
    EXPECT_EQ(Locale::getMessageState(german, closeId), 0);
    // The state can be set apart from the text and is given back unchanged.
    Locale::setMessageState(german, closeId, 6);
    EXPECT_EQ(Locale::getMessageState(german, closeId), 6);

    // No locale: empty texts, state 0, nothing changes.
    EXPECT_EQ(Locale::getDescription(nullptr), u"");
    EXPECT_EQ(Locale::getCountry(nullptr), u"");
    EXPECT_EQ(Locale::getMeta(nullptr), u"");
    // State 0 is also what a translated message has, so it does not tell a caller that the locale
    // was null.
    EXPECT_EQ(Locale::getMessageState(nullptr, closeId), 0);
    Locale::setMessageState(nullptr, closeId, 6);
    EXPECT_EQ(Locale::getDescription(german), u"Deutsch");
    EXPECT_EQ(Locale::getCountry(german), u"de");
}

// Checks both directions of the mapping between country codes and language identifiers, then how a
// locale keeps its identifier in step with its country.
TEST(LocaleCountry, CodesAndLanguageIdentifiers) {
    struct Case {
        std::u16string code;
        int32_t languageIdentifier;
    };
    const Case cases[] = {
        {u"de", 1031}, {u"dk", 1030}, {u"en", 1033}, {u"fi", 1035}, {u"fr", 1036}, {u"it", 1040},
        {u"jp", 1041}, {u"se", 1053}, {u"cz", 1029}, {u"cn", 1028}, {u"nl", 1043}, {u"kr", 1042},
        {u"pl", 1045}, {u"pt", 1046}, {u"no", 1044}, {u"es", 1034}, {u"is", 1039}, {u"gr", 1032},
        {u"lt", 1063}, {u"ee", 1061}, {u"hr", 1050}, {u"tr", 1055}, {u"ru", 1049}, {u"si", 1060},
        {u"ro", 1048}, {u"lv", 1062}, {u"il", 1037},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getLanguageIdentifier(c.code), c.languageIdentifier);
        // "en" does not survive the round trip: it gives 1033, which is 0x0409, and that
        // identifier maps back to "us".
        if (c.code != u"en") {
            EXPECT_EQ(getCountryCode(static_cast<uint16_t>(c.languageIdentifier)), c.code);
        }
    }
    // A code that is not listed gives 1033. Codes match in exact case and length, so "De" and
    // "deu" fall back as well.
    EXPECT_EQ(getLanguageIdentifier(u"us"), 1033);
    EXPECT_EQ(getLanguageIdentifier(u"De"), 1033);
    EXPECT_EQ(getLanguageIdentifier(u""), 1033);
    EXPECT_EQ(getLanguageIdentifier(u"deu"), 1033);
    EXPECT_EQ(getCountryCode(0x0409), u"us");
    EXPECT_EQ(getCountryCode(0x0809), u"en");
    EXPECT_EQ(getCountryCode(0x0407), u"de");
    EXPECT_EQ(getCountryCode(0x0416), u"pt");
    // An identifier with no listed language falls back to "en", not to "us".
    EXPECT_EQ(getCountryCode(0x0001), u"en");

    // The identifier follows each change of country, including a change to an unknown code. Other
    // properties, such as the meta text, leave it alone.
    Locale locale(u"Country");
    EXPECT_EQ(locale.getLanguageIdentifier(), 1033);
    locale.setCountry(u"De");
    EXPECT_EQ(locale.getLanguageIdentifier(), 1033);
    locale.setCountry(u"de");
    EXPECT_EQ(locale.getLanguageIdentifier(), 1031);
    locale.setMeta(u"translated by hand");
    EXPECT_EQ(locale.getLanguageIdentifier(), 1031);
    EXPECT_EQ(Locale::getMeta(&locale), u"translated by hand");
}

// Keeps each notification in order of arrival, one list per kind. The locale pointers are only
// compared and are not owned.
struct RecordingListener final : LocaleListener {
    void messageRequested(const uint32_t& id) override { requested.push_back(id); }
    void textSelected(const std::u16string& text) override { selected.push_back(text); }
    void localeChanged(Locale* const& locale) override { changed.push_back(locale); }
    std::vector<uint32_t> requested;
    std::vector<std::u16string> selected;
    std::vector<Locale*> changed;
};

using LocaleListeners = LocaleStateTest;

TEST_F(LocaleListeners, HearLocaleChangesAndRequests) {
    RecordingListener listener;
    addLocaleListener(&listener);
    // Adding the same listener twice must count once; otherwise each change below would be
    // recorded two times.
    addLocaleListener(&listener);
    Locale* native = getNativeLocale(u"Built-in");
    Locale* other = findOrCreateLocale(u"Other");
    setCurrentLocale(native);
    setCurrentLocale(other);
    // An explicit notification is passed on even though this locale is already the current one,
    // hence the third entry.
    notifyLocaleChanged(other);
    EXPECT_EQ(listener.changed, (std::vector<Locale*>{native, other, other}));

    // Id 0 stands for no message, so listeners do not hear of it and only 7 is recorded.
    notifyMessageRequested(0);
    notifyMessageRequested(7);
    EXPECT_EQ(listener.requested, std::vector<uint32_t>{7});
    notifyTextSelected(u"OK");
    EXPECT_EQ(listener.selected, std::vector<std::u16string>{u"OK"});

    // One removal is enough after the double add. The listener lives on the stack, so it has to be
    // taken out before the test returns.
    removeLocaleListener(&listener);
    setCurrentLocale(native);
    EXPECT_EQ(listener.changed.size(), 3u);
    // Removing a listener that is no longer registered is accepted.
    removeLocaleListener(&listener);
}

using LocaleTableTest = LocaleStateTest;

// A language identifier is turned into a country code, and the first locale in table order with
// that code becomes current.
TEST_F(LocaleTableTest, SelectByLanguageMatchesTheCountryExactly) {
    Locale* native = getNativeLocale(u"Built-in");
    native->setCountry(u"en");
    findOrCreateLocale(u"British")->setCountry(u"en");
    setCurrentLocale(native);
    // 0x0409 gives "us", and both locales here are "en". The close relation does not count, so the
    // call fails and the current locale stays.
    EXPECT_FALSE(selectLocaleForLanguage(0x0409));
    EXPECT_EQ(getCurrentLocale(), native);

    Locale* german = findOrCreateLocale(u"Deutsch");
    german->setCountry(u"de");
    Locale* austrian = findOrCreateLocale(u"Oesterreich");
    austrian->setCountry(u"de");
    // 0x0C07 is Austrian German, which gives "de". Both German locales match, and the one created
    // first wins.
    EXPECT_TRUE(selectLocaleForLanguage(0x0C07));
    EXPECT_EQ(getCurrentLocale(), german);
    // 0x0809 gives "en", shared by the native locale and "British"; the native one comes first in
    // the table.
    EXPECT_TRUE(selectLocaleForLanguage(0x0809));
    EXPECT_EQ(getCurrentLocale(), native);
}

TEST_F(LocaleTableTest, RenameKeepsThePlaceAndRefusesTakenNames) {
    getNativeLocale(u"Built-in");
    Locale* first = findOrCreateLocale(u"First");
    findOrCreateLocale(u"Second");
    EXPECT_EQ(findOrCreateLocale(u"First"), first);

    EXPECT_FALSE(renameLocale(u"First", u"Second"));
    EXPECT_FALSE(renameLocale(u"Missing", u"Third"));
    // A locale's own name counts as taken too, so renaming it to itself is refused.
    EXPECT_FALSE(renameLocale(u"First", u"First"));
    EXPECT_EQ(getLocaleNames(), (std::vector<std::u16string>{u"Built-in", u"First", u"Second"}));

    EXPECT_TRUE(renameLocale(u"First", u"Third"));
    EXPECT_EQ(Locale::getDescription(first), u"Third");
    EXPECT_EQ(getLocaleNames(), (std::vector<std::u16string>{u"Built-in", u"Third", u"Second"}));
    // The record itself is renamed, so pointers held by callers stay valid. The old name becomes
    // free, and asking for it creates another locale.
    EXPECT_EQ(findOrCreateLocale(u"Third"), first);
    EXPECT_NE(findOrCreateLocale(u"First"), first);
}

TEST_F(LocaleTableTest, CopiedLocaleIsIndependent) {
    Locale* native = getNativeLocale(u"Built-in");
    setCurrentLocale(native);
    Message ok{"OK"};
    Message cancel{"Cancel"};
    // One text is set by hand and the other is only read, so the copy is checked for both sorts.
    native->setMessage(ok.getId(), u"Okay");
    getMessageText(cancel.getId());

    // Without a source no locale is made and no name is added. A name already in the table gives
    // back the locale that holds it.
    EXPECT_EQ(copyLocale(u"Copy", nullptr), nullptr);
    EXPECT_EQ(getLocaleNames().size(), 1u);
    EXPECT_EQ(copyLocale(u"Built-in", native), native);

    Locale* copy = copyLocale(u"Copy", native);
    ASSERT_NE(copy, native);
    EXPECT_EQ(copy->getMessageText(ok.getId()), u"Okay");
    EXPECT_EQ(copy->getMessageText(cancel.getId()), u"Cancel");
    // Changes are tried in both directions, first in the copy and then in the original, since
    // shared text storage could show up in either one.
    copy->setMessage(ok.getId(), u"Fine");
    copy->setMessage(cancel.getId(), u"Stop");
    EXPECT_EQ(getMessageText(ok.getId()), u"Okay");
    EXPECT_EQ(getMessageText(cancel.getId()), u"Cancel");
    native->setMessage(ok.getId(), u"Alright");
    EXPECT_EQ(copy->getMessageText(ok.getId()), u"Fine");
}

// Reading a locale a second time merges into the same record. A filled entry replaces the text, an
// empty entry keeps the earlier one, and ids past the end of the new list lose theirs.
TEST_F(LocaleTableTest, ReadingADescriptionAgainUpdatesTheLocale) {
    getNativeLocale(u"Built-in");
    registerUntil(600);
    std::vector<std::u16string> earlier(512);
    earlier[10] = u"early ten";
    earlier[20] = u"early twenty";
    earlier[300] = u"early three hundred";
    Locale* locale = findOrCreateLocale(u"Deutsch", earlier);
    Locale::setMessageState(locale, 10, 6);  // the editor's marks
    std::vector<std::u16string> later(256);
    later[10] = u"late ten";
    EXPECT_EQ(findOrCreateLocale(u"Deutsch", later), locale);
    // The new text for id 10 also resets the state from 6 to 0.
    EXPECT_EQ(Locale::getMessageState(locale, 10), 0);
    EXPECT_EQ(getLocaleNames().size(), 2u);
    EXPECT_EQ(locale->getMessageText(10), u"late ten");
    EXPECT_EQ(locale->getMessageText(20), u"early twenty");
    // Id 300 lies beyond the 256 entries of the second list, so it is untranslated again and shows
    // its native text.
    EXPECT_EQ(locale->getMessageText(300), u"filler 300");
    EXPECT_EQ(Locale::getMessageState(locale, 300), LOCALE_MESSAGE_UNTRANSLATED);
}

TEST_F(LocaleTableTest, FindLocaleCreatesNothing) {
    getNativeLocale(u"Built-in");
    EXPECT_EQ(findLocale(u"Deutsch"), nullptr);
    EXPECT_EQ(getLocaleNames().size(), 1u);
    Locale* german = findOrCreateLocale(u"Deutsch");
    EXPECT_EQ(findLocale(u"Deutsch"), german);
    EXPECT_EQ(findLocale(u"deutsch"), nullptr);  // exact names only
}

TEST_F(LocaleTranslation, RecordsTranslateAndFormatDirectly) {
    Message saved{"Saved %1 (%2)."};
    WideMessage wideSaved{u"Saved %1 (%2)."};
    setCurrentLocale(getNativeLocale(u"Built-in"));
    EXPECT_EQ(getMessageText(saved), u"Saved %1 (%2).");
    // Narrow and wide records with equal text resolve to one id, so a single translation serves
    // both.
    EXPECT_EQ(saved.getId(), wideSaved.getId());
    std::vector<std::u16string> translations(256);
    translations[saved.getId()] = u"%1 gespeichert (%2).";
    setCurrentLocale(findOrCreateLocale(u"Deutsch", translations));
    EXPECT_EQ(getMessageText(saved), u"%1 gespeichert (%2).");
    EXPECT_EQ(getMessageText(wideSaved), u"%1 gespeichert (%2).");
    // The arguments fill %1 and %2 by number, not by position, so a translation may move them.
    // Narrow, wide and numeric arguments can be mixed.
    EXPECT_EQ(formatMessage(saved, u"part.stl", 42), u"part.stl gespeichert (42).");
    EXPECT_EQ(formatMessage(wideSaved, "a", 1.5), u"a gespeichert (1.5).");
}

// The result is exactly -1, 0 or 1, decided by the first character that differs once case is
// ignored. Digits are compared as characters: "item10" sorts before "item9" because '1' precedes
// '9'.
TEST(LocaleComparison, CaseOnlyPrefixAndDigits) {
    Locale english(u"English");
    english.setCountry(u"en");
    struct Case {
        std::u16string a;
        std::u16string b;
        int32_t order;
    };
    const Case cases[] = {
        {u"Abort", u"aBORT", 0},
        {u"abc", u"abcd", -1},
        {u"abcd", u"ABC", 1},
        {u"item10", u"item9", -1},
        {u"b", u"A", 1},
        {u"", u"", 0},
        {u"a\u00e9", u"A\u00c9", 0},
        {u"ae", u"a\u00e9", -1},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0c", 3), -1},
        // U+0000 is a character, before all others.
        {std::u16string(u"a\0b", 3), u"ab", -1},
        {std::u16string(u"ab\0", 3), u"ab", 1},
        {std::u16string(u"A\0B", 3), std::u16string(u"a\0b", 3), 0},
        {std::u16string(u"\0", 1), u"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english.compareIgnoreCase(c.a, c.b), c.order)
            << std::string(c.a.begin(), c.a.end()) << " / " << std::string(c.b.begin(), c.b.end());
    }
}

TEST(LocaleComparison, LowerCase) {
    Locale english(u"English");
    english.setCountry(u"en");
    // Simple per-character mapping: the length is kept.
    EXPECT_EQ(english.toLowerCase(u"MiXeD \u00c9T\u00c9 \u0130I"), u"mixed \u00e9t\u00e9 ii");
    std::u16string longText(10000, u'Q');
    // A long text comes back whole, with no cut at some buffer size.
    EXPECT_EQ(english.toLowerCase(longText), std::u16string(10000, u'q'));
    // Lower-casing ends at the first U+0000, unlike the comparison, which reads past it.
    EXPECT_EQ(english.toLowerCase(std::u16string(u"AB\0CD", 5)), u"ab");
    // A surrogate pair is mapped as one character and stays two units long.
    EXPECT_EQ(english.toLowerCase(u"\U00010400"), u"\U00010428");
}

TEST(LocaleComparison, UnknownLanguageIdentifierFails) {
    // The comparison has no way to report failure: an unknown identifier gives 0 in either order,
    // which looks like equality. Lower-casing returns an invalid result instead.
    EXPECT_EQ(compareIgnoreCaseByLanguage(0x1234, u"a", u"b"), 0);
    EXPECT_EQ(compareIgnoreCaseByLanguage(0x1234, u"b", u"a"), 0);
    EXPECT_FALSE(toLowerCaseByLanguage(0x1234, u"ABC").isValid());
    EXPECT_EQ(compareIgnoreCaseByLanguage(1031, u"b", u"a"), 1);
    // 1055 is the Turkish identifier, yet 'I' becomes a plain 'i' and not the dotless letter: the
    // mapping does not depend on the language.
    EXPECT_EQ(toLowerCaseByLanguage(1055, u"I").valueOr(u"?"), u"i");
}

TEST(LocaleText, TextFromBuffer) {
    const char16_t buffer[] = {u'a', u'b', u'c', 0, u'd'};
    EXPECT_EQ(textFromBuffer(buffer, 3), u"abc");
    // The count is an upper limit, and an earlier zero ends the text. With 5 units allowed, the
    // result still stops before index 3.
    EXPECT_EQ(textFromBuffer(buffer, 5), u"abc");
    EXPECT_EQ(textFromBuffer(buffer + 3, 2), u"");
    EXPECT_EQ(textFromBuffer(buffer, 0), u"");
    EXPECT_EQ(toWideText("plain"), u"plain");
}

}  // namespace
