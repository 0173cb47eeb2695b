/*
 * Exercises translation files in both directions: XML read into locales, and locales written back
 * as XML. A load enters a locale in the table under its description and attaches each translation
 * to the id of its English text; a save walks the registered texts in id order and writes what the
 * locale holds for them. The locale table, the message registry and the named properties are
 * shared by the whole process. Tests that need a new start therefore destroy the locales and run
 * the start-up steps again, and tests that set properties empty them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/LocaleFolder.h"
#include "base/tests/LocaleFixture.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/XMLException.h"
#include "platform/os/ComApartment.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace {

std::u16string dataFile(const char* name) { return fromUTF8(std::string(QOR_TEST_DATA) + "/" + name); }



std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the byte order mark and the line ends as written. A file that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The namespace is declared as the default on the root, so elements in the body belong to it
// unless they declare another. The body is inserted unescaped, so callers write their own
// entities.
std::string locale2008(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<locale xmlns=\"http://www.varno.example/xml/2008/locale\">" +
           body + "</locale>\n";
}

class CountingListener final : public LocaleListener {
public:
    // Keeps one entry for each notification, so a test sees a repeated call as well as a missing
    // one.
    void localeLoaded(Locale* const& locale) override { loaded.push_back(locale); }
    std::vector<Locale*> loaded;
};

// The texts of the program, registered as its records register them (usage flags 0).
void registerProgramTexts() {
    // The order of this list is the order of the ids. SaveThenLoadRestoresEverything relies on it
    // when it checks the sequence of the written messages.
    Message abort{"Abort"};
    Message retry{"Retry"};
    Message unable{"Unable to open the file '%1'."};
    Message spacing{"Spacing"};
    Message untranslated{"Untranslated"};
    const Message* records[] = {&abort, &retry, &unable, &spacing, &untranslated};
    registerMessages(records, std::size(records));
}

// Every test starts as start-up leaves the localization before it reads the
// locale folder: the native locale current and the program's texts registered.
class LocaleFile : public LocaleStateTest {
protected:
    void SetUp() override {
        LocaleStateTest::SetUp();
        startUp();
    }

    // Kept apart from SetUp so that a test can call destroyLocales and then this to act as a new
    // process. It fetches the native locale anew, because a pointer from before the destruction
    // must not be used again.
    void startUp() {
        native = getNativeLocale(u"Built-in");
        native->setCountry(u"en");
        setCurrentLocale(native);
        registerProgramTexts();
    }

    // Ids depend on the order of registration, so tests look them up by the English text. The
    // answer is 0 for a text that is not registered.
    static uint32_t id(const char* text) { return findMessageId(std::string_view(text)); }

    Locale* native = nullptr;
};

TEST_F(LocaleFile, BothNamespaceVersionsLoadAlike) {
    for (const char* file : {"locale-2008.xml", "locale-2003.xml"}) {
        // The second file must not meet what the first one left behind: with "Only in the file"
        // still registered, the load would use up no new id and the check against before + 1 would
        // fail.
        destroyLocales();
        startUp();
        // The next free id is the one that the single new text of the file must receive.
        const uint32_t before = getNextMessageId();

        CountingListener listener;
        addLocaleListener(&listener);
        Locale* locale = loadLocale(dataFile(file));
        // The listener is a local object, so it is removed before the ASSERT below can leave the
        // test and destroy it while still registered.
        removeLocaleListener(&listener);
        ASSERT_NE(locale, nullptr) << file;
        EXPECT_EQ(listener.loaded, std::vector<Locale*>{locale});

        EXPECT_EQ(Locale::getDescription(locale), u"Deutsch (Test)") << file;
        EXPECT_EQ(Locale::getCountry(locale), u"de");
        EXPECT_EQ(locale->getLanguageIdentifier(), 1031);
        EXPECT_EQ(Locale::getMeta(locale), u"Übersetzt von Hand; Version 3");
        EXPECT_EQ(locale->getSource(), dataFile(file));

        setCurrentLocale(locale);
        EXPECT_EQ(getMessageText(id("Abort")), u"Abbrechen") << file;
        EXPECT_EQ(getMessageText(id("Retry")), u"Wiederholen") << "the later of two equal names wins";
        EXPECT_EQ(getMessageText(id("Unable to open the file '%1'.")),
                  u"Die Datei '%1' kann nicht geöffnet werden.");
        EXPECT_EQ(getMessageText(id("Spacing")), u"  zwei\n Leerzeichen  ") << "translations are not trimmed";
        EXPECT_EQ(getMessageText(id("Untranslated")), u"Untranslated");
        // Asking for the text alone cannot tell a missing translation from one equal to the
        // English text, since both read the same; the state can.
        EXPECT_EQ(Locale::getMessageState(locale, id("Untranslated")), LOCALE_MESSAGE_UNTRANSLATED);

        // The one unknown English text is registered as known only from the file;
        // the non-ASCII and the empty name are dropped.
        EXPECT_EQ(getNextMessageId(), before + 1);
        const uint32_t fileOnly = findMessageId(std::string_view("Only in the file"));
        EXPECT_EQ(fileOnly, before);
        EXPECT_EQ(getMessageFlags(fileOnly), MESSAGE_FROM_FILE);
        EXPECT_EQ(getMessageKind(fileOnly), MESSAGE_KIND_NUMBERED);
        EXPECT_EQ(getMessageText(fileOnly), u"Nur in der Datei");
        EXPECT_EQ(findMessageId(std::u16string_view(u"Größe")), 0u);

        // Reading the file again updates the same locale and changes no text.
        EXPECT_EQ(loadLocale(dataFile(file)), locale);
        // The description identifies a locale in the table, so the second read finds the same
        // object and adds no name.
        EXPECT_EQ(getLocaleNames(), (std::vector<std::u16string>{u"Built-in", u"Deutsch (Test)"}));
        EXPECT_EQ(getMessageText(id("Abort")), u"Abbrechen");
        EXPECT_EQ(getMessageText(id("Retry")), u"Wiederholen");
        EXPECT_EQ(getNextMessageId(), before + 1);
    }
}

// Description, country and meta are taken even from elements outside the namespace, but messages
// are not. No id is used up, and asking the locale for a text falls back to the English one.
TEST_F(LocaleFile, FileWithoutTheNamespaceKeepsItsTextsButNoMessages) {
    const uint32_t before = getNextMessageId();
    Locale* locale = loadLocale(dataFile("locale-no-namespace.xml"));
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(Locale::getDescription(locale), u"Deutsch (Test)");
    EXPECT_EQ(Locale::getCountry(locale), u"de");
    EXPECT_EQ(Locale::getMeta(locale), u"Übersetzt von Hand; Version 3");
    EXPECT_EQ(getNextMessageId(), before);
    EXPECT_EQ(locale->getMessageText(id("Abort")), u"Abort");
    EXPECT_EQ(Locale::getMessageState(locale, id("Abort")), LOCALE_MESSAGE_UNTRANSLATED);
}

TEST_F(LocaleFile, ReadsOfOddContent) {
    qortest::TempFolder temp;
    struct Case {
        const char* name;
        std::string body;
        const char* description;
        const char16_t* abort;
    };
    // Text is gathered piece by piece and dropped at each start tag: in "lost<b/>kept" the tag of
    // b discards "lost", and only "kept" is there when the message ends. In the same way the name
    // of a message stays in force until another replaces it, which is why the second, bare message
    // overwrites "first".
    const Case cases[] = {
        {"no description: stored under the empty description", "<message name=\"Abort\">A</message>", "",
         u"A"},
        {"the last description wins",
         "<description>one</description><description>two</description><message name=\"Abort\">A</message>",
         "two", u"A"},
        {"a start tag clears the text",
         "<description>d</description><message name=\"Abort\">lost<b/>kept</message>", "d", u"kept"},
        {"a message without attributes reuses the last name",
         "<description>d</description><message name=\"Abort\">first</message><message>second</message>", "d",
         u"second"},
        {"entities and character references",
         "<description>&lt;d&gt; &amp; &#x1F600;</description><message "
         "name=\"Abort\">&quot;x&quot;</message>",
         "<d> & \xF0\x9F\x98\x80", u"\"x\""},
    };
    for (const Case& c : cases) {
        // Locales stay in the table from case to case, and the two cases described as "d" load
        // into the same one. The text checked must therefore come from the file just read, not
        // from the case before.
        const auto path = temp / "odd.xml";
        qortest::writeFile(path, locale2008(c.body));
        Locale* locale = loadLocale(qortest::wide(path));
        ASSERT_NE(locale, nullptr) << c.name;
        EXPECT_EQ(Locale::getDescription(locale), fromUTF8(c.description)) << c.name;
        EXPECT_EQ(locale->getMessageText(id("Abort")), c.abort) << c.name;
    }
}

// Message names as the document means them: references decoded, and a name
// that is not 7-bit dropped with its translation.
TEST_F(LocaleFile, MessageNamesAreReadAsTheDocumentMeansThem) {
    qortest::TempFolder temp;
    const auto path = temp / "names.xml";
    // The references &#65; and &#x62; stand for "A" and "b", so the second name is "Abort <now>".
    // The German name comes once as UTF-8 bytes and once as references, and both must be dropped.
    // Its literal is split before the "e" because a hexadecimal escape would otherwise take that
    // letter as another digit. "Retry" comes last to show that a dropped name does not disturb the
    // message after it.
    qortest::writeFile(path, locale2008("<description>Namen</description>"
                               "<message name=\"Save &amp; close\">Sichern</message>"
                               "<message name=\"&#65;&#x62;ort &lt;now&gt;\">Jetzt</message>"
                               "<message name=\"Gr\xC3\xB6\xC3\x9F"
                               "e\">Weg</message>"
                               "<message name=\"Gr&#246;&#xDF;e\">Weg</message>"
                               "<message name=\"Retry\">Wiederholen</message>"));
    Locale* locale = loadLocale(qortest::wide(path));
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(locale->getMessageText(id("Save & close")), u"Sichern");
    EXPECT_EQ(locale->getMessageText(id("Abort <now>")), u"Jetzt");
    EXPECT_EQ(locale->getMessageText(id("Retry")), u"Wiederholen");
    EXPECT_EQ(findMessageId(u"Gr\u00F6\u00DFe"), 0u);
}

TEST_F(LocaleFile, ElementsOfOtherNamespacesChangeNothing) {
    qortest::TempFolder temp;
    struct Case {
        const char* name;
        std::string body;
    };
    // Each foreign element follows the locale's own, so a reader that ignored namespaces would let
    // the later one win and show "evil" as the translation or the description. The foreign
    // description is covered by the name check, the foreign messages by the text of "Abort".
    const Case cases[] = {
        {"a foreign message after the locale's",
         "<message name=\"Abort\">Abbrechen</message>"
         "<x:message xmlns:x=\"urn:other\" name=\"Abort\">evil</x:message>"},
        {"a message of no namespace",
         "<message name=\"Abort\">Abbrechen</message><message xmlns=\"\">evil</message>"},
        {"a foreign description",
         "<message name=\"Abort\">Abbrechen</message>"
         "<x:description xmlns:x=\"urn:other\">evil</x:description>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = temp / "foreign.xml";
        qortest::writeFile(path, locale2008("<description>Deutsch</description>" + c.body));
        Locale* locale = loadLocale(qortest::wide(path));
        ASSERT_NE(locale, nullptr);
        EXPECT_EQ(Locale::getDescription(locale), u"Deutsch");
        EXPECT_EQ(locale->getMessageText(id("Abort")), u"Abbrechen");
    }
}

TEST_F(LocaleFile, UnreadableFilesThrowParseExceptions) {
    qortest::TempFolder temp;
    struct Case {
        const char* name;
        std::string content;
        bool hasPosition;
        int32_t code;  // 0: any failure code
    };
    // A malformed document is refused by the parser, which knows the position. A message without a
    // name is well-formed XML, so the refusal comes from the meaning of the content and carries
    // its own code but is not expected to have a position.
    const Case cases[] = {
        {"malformed", locale2008("<description>d</descr>"), true, 0},
        {"message with attributes but without a name", locale2008("<message id=\"Abort\">A</message>"), false,
         platform::E_INVALIDARG},
        {"empty file", "", false, 0},
    };
    for (const Case& c : cases) {
        const auto path = temp / "bad.xml";
        qortest::writeFile(path, c.content);
        try {
            loadLocale(qortest::wide(path));
            // A missing exception is recorded without ending the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const DOM::SAXParseException& e) {
            EXPECT_LT(e.errorCode, 0) << c.name;
            if (c.code != 0) {
                EXPECT_EQ(e.errorCode, c.code) << c.name;
            }
            if (c.hasPosition) {
                EXPECT_GT(e.line, 0) << c.name;
                EXPECT_FALSE(e.reason.empty()) << c.name;
            }
            EXPECT_TRUE(e.url.empty()) << c.name;
        }
    }
    // A file that does not exist is reported by the same exception type as bad content, so callers
    // need only one handler.
    EXPECT_THROW(loadLocale(qortest::wide(temp / "missing.xml")), DOM::SAXParseException);
    // Nothing of the failed reads reached the table.
    EXPECT_EQ(getLocaleNames(), std::vector<std::u16string>{u"Built-in"});
}

// Translations are user-editable: placeholders and conversions that do not match
// the English text are loaded as they stand, and formatting them stays safe.
TEST_F(LocaleFile, MismatchedTranslationsFormatSafely) {
    qortest::TempFolder temp;
    const auto path = temp / "mismatch.xml";
    qortest::writeFile(path, locale2008("<description>Odd</description>"
                               "<message name=\"%1 of %2\">%9 %% % %</message>"
                               "<message name=\"Depth %.1f mm\">Tiefe %s %d %n mm</message>"));
    Locale* locale = loadLocale(qortest::wide(path));
    ASSERT_NE(locale, nullptr);
    setCurrentLocale(locale);
    const std::u16string numbered = getMessageText(findMessageId(std::string_view("%1 of %2")));
    const std::u16string printf = getMessageText(findMessageId(std::string_view("Depth %.1f mm")));
    EXPECT_EQ(numbered, u"%9 %% % %");
    EXPECT_EQ(printf, u"Tiefe %s %d %n mm");
    // Only two arguments exist, so %9 becomes nothing, %% becomes one percent sign, and the two
    // lone signs stay as they are. With the blanks between them that gives " % % %".
    EXPECT_EQ(format(numbered, 1, 2), u" % % %");
    // The translation asks for a string, an integer and %n where the caller passes a single
    // double. None of these conversions may be carried out on that argument.
    EXPECT_EQ(formatPrintf(printf, 2.5), u"");
}

TEST_F(LocaleFile, SaveThenLoadRestoresEverything) {
    qortest::TempFolder temp;
    Locale* locale = findOrCreateLocale(u"Français <test> & \"quotes\"");
    locale->setCountry(u"fr");
    locale->setMeta(u"  méta\ttext\nover lines  ");
    // Runs parallel to the names array below: entry i translates name i, so both must keep the
    // same length and order. The entries cover the ways a text can change on its way through XML:
    // markup characters, characters outside ASCII, line ends and outer blanks.
    const std::u16string translations[] = {
        u"Annuler",                                    // Abort
        u"Retry",                                      // equal to the English text: written empty
        u"Impossible d'ouvrir « %1 » <&> \U0001F600",  // non-ASCII, markup characters, a surrogate pair
        u"  deux\r\n\tespaces  ",                      // whitespace kept
        u"",                                           // Untranslated: never set
    };
    const char* names[] = {"Abort", "Retry", "Unable to open the file '%1'.", "Spacing", "Untranslated"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!translations[i].empty()) {
            locale->setMessage(id(names[i]), translations[i]);
        }
    }
    const auto path = temp / "fr.xml";
    ASSERT_TRUE(saveLocale(locale, qortest::wide(path), 0));

    const std::string written = readFile(path);
    EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(written.find("<?xml-stylesheet type='text/xsl' href='locale.xsl'?>"), std::string::npos);
    EXPECT_NE(written.find("<locale xmlns=\"http://www.varno.example/xml/2008/locale\">"), std::string::npos);
    EXPECT_NE(written.find("<!--The content of this document may be covered by copyright-->"),
              std::string::npos);
    EXPECT_EQ(written.find("<!--", written.find("<!--") + 1), std::string::npos) << "one comment only";
    EXPECT_EQ(written.find("xmlns", written.find("xmlns") + 1), std::string::npos) << "one declaration";
    // Messages in id order; id 0 is never written.
    std::size_t previous = 0;
    // The search text has no closing quote, so the start of a name is enough to find it. Each
    // position must lie beyond the previous one, which proves the order of the ids.
    for (const char* name : {"Abort", "Retry", "Unable to open the file", "Spacing", "Untranslated"}) {
        const std::size_t at = written.find(std::string("<message name=\"") + name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n') >= 10, true) << "indented";

    // A fresh process whose program registers its texts in another order.
    destroyLocales();
    native = getNativeLocale(u"Built-in");
    setCurrentLocale(native);
    // This text takes the first id, so each program text now has another id than when the file was
    // saved. The load can succeed only by matching English texts, not numbers.
    registerFileMessage("Shifts every id");
    registerProgramTexts();
    Locale* loaded = loadLocale(qortest::wide(path));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Locale::getDescription(loaded), u"Français <test> & \"quotes\"");
    EXPECT_EQ(Locale::getCountry(loaded), u"fr");
    EXPECT_EQ(Locale::getMeta(loaded), u"  méta\ttext\nover lines  ");
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const uint32_t messageId = id(names[i]);
        // A translation equal to its English text does not survive as a translation: "Retry" was
        // written as an empty message and comes back as untranslated, though its text still reads
        // "Retry". The text that was never set ends the same way.
        const bool translated = !translations[i].empty() && translations[i] != fromUTF8(names[i]);
        EXPECT_EQ(Locale::getMessageState(loaded, messageId), translated ? 0 : LOCALE_MESSAGE_UNTRANSLATED)
            << names[i];
        EXPECT_EQ(loaded->getMessageText(messageId), translated ? translations[i] : fromUTF8(names[i]))
            << names[i];
    }
}

TEST_F(LocaleFile, FileTextsAreWrittenOnlyWhenAskedFor) {
    qortest::TempFolder temp;
    const auto path = temp / "de.xml";
    qortest::writeFile(path, locale2008("<description>de</description>"
                               "<message name=\"Abort\">Abbrechen</message>"
                               "<message name=\"Gone from the program\">Weg</message>"));
    Locale* locale = loadLocale(qortest::wide(path));
    ASSERT_NE(locale, nullptr);
    const uint32_t gone = findMessageId(std::string_view("Gone from the program"));
    EXPECT_EQ(getMessageFlags(gone), MESSAGE_FROM_FILE);

    // The values 0 to 3 cover each combination of the two write flags. The text known only from
    // the file must appear exactly when its flag is set, while "Abort" must appear in each output.
    for (int32_t flags : {0, 1, 2, 3}) {
        const auto out = temp / ("out" + std::to_string(flags) + ".xml");
        ASSERT_TRUE(saveLocale(locale, qortest::wide(out), flags));
        const std::string written = readFile(out);
        const bool fileTexts = (flags & LOCALE_WRITE_FILE_TEXTS) != 0;
        EXPECT_EQ(written.find("<message name=\"Gone from the program\">Weg</message>") != std::string::npos,
                  fileTexts)
            << flags;
        EXPECT_NE(written.find("<message name=\"Abort\">Abbrechen</message>"), std::string::npos) << flags;
    }
    // saveLocale ignores the every-text flag.
    EXPECT_EQ(readFile(temp / "out0.xml"), readFile(temp / "out1.xml"));
    EXPECT_EQ(readFile(temp / "out2.xml"), readFile(temp / "out3.xml"));
}

TEST_F(LocaleFile, NamedPropertiesBecomeComments) {
    qortest::TempFolder temp;
    setProperty(kVendorUrlProperty, u"http://www.varno.example");
    setProperty(kFormalNameProperty, u"qor");
    setProperty(kVersionProperty, u"1.2");
    const auto path = temp / "props.xml";
    // The result is kept in a variable and checked only after the properties are emptied again. An
    // ASSERT at this point could leave the test early and let the values reach the comments of
    // files saved by later tests.
    const bool saved = saveLocale(native, qortest::wide(path), 0);
    setProperty(kVendorUrlProperty, u"");
    setProperty(kVersionProperty, u"");
    // Only the formal name is still set for this second save.
    const auto half = temp / "half.xml";
    const bool savedHalf = saveLocale(native, qortest::wide(half), 0);
    setProperty(kFormalNameProperty, u"");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(savedHalf);
    const std::string written = readFile(path);
    const std::size_t url = written.find("<!--For more information please see http://www.varno.example-->");
    const std::size_t name = written.find("<!--qor 1.2-->");
    const std::size_t copyright =
        written.find("<!--The content of this document may be covered by copyright-->");
    ASSERT_NE(url, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    ASSERT_NE(copyright, std::string::npos);
    EXPECT_LT(url, name);
    EXPECT_LT(name, copyright);
    EXPECT_LT(copyright, written.find("<description>"));
    EXPECT_EQ(readFile(half).find("<!--qor"), std::string::npos) << "a name without version is not written";
}

TEST_F(LocaleFile, EditorSavesAlwaysReload) {
    qortest::TempFolder temp;
    Locale* locale = findOrCreateLocale(u"Deutsch\u0001 -- Test-");
    locale->setCountry(u"de");
    locale->setMeta(u"Meta\uFFFE text");
    locale->setMessage(id("Abort"), u"Ab\u0007brechen");
    setProperty(kFormalNameProperty, u"qor -- beta-");
    setProperty(kVersionProperty, u"1.2-");
    const auto path = temp / "saved.xml";
    const bool saved = saveLocale(locale, qortest::wide(path), 0);
    setProperty(kFormalNameProperty, u"");
    setProperty(kVersionProperty, u"");
    ASSERT_TRUE(saved);
    destroyLocales();
    startUp();
    Locale* reloaded = nullptr;
    // The reload is the real check: one forbidden character or a badly formed comment would make
    // the parser refuse the whole file.
    ASSERT_NO_THROW(reloaded = loadLocale(qortest::wide(path)));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(Locale::getDescription(reloaded), u"Deutsch -- Test-");
    EXPECT_EQ(Locale::getMeta(reloaded), u"Meta text");
    EXPECT_EQ(reloaded->getMessageText(id("Abort")), u"Abbrechen");
}

TEST_F(LocaleFile, WriteFailuresAnswerFalse) {
    qortest::TempFolder temp;
    EXPECT_FALSE(saveLocale(nullptr, qortest::wide(temp / "null.xml"), 0));
    // The save does not create missing folders; it answers false and does not throw.
    EXPECT_FALSE(saveLocale(native, qortest::wide(temp / "no-such-folder" / "x.xml"), 0));
    EXPECT_FALSE(saveLocale(native, qortest::wide(temp.path()), 0)) << "a folder is no file";
    // Needed here because the call below returns a DOM node to the test itself, and the node must
    // be gone before COM is released.
    ComInitializer com;
    EXPECT_TRUE(createLocaleDocument(nullptr, 0).isEmpty());
}

// The translation editor's document: which messages carry the locale's text.
TEST_F(LocaleFile, EditorDocumentContents) {
    // Declared first so that it is destroyed last, after each DOM node made in this test.
    ComInitializer com;
    Locale* locale = findOrCreateLocale(u"Edit");
    locale->setMessage(id("Abort"), u"Abbrechen");  // translated
    locale->setMessage(id("Retry"), u"Retry");      // translated, equal to the English text
    // Looking a message up must not count as translating it, or "Spacing" would be written with a
    // text in the first case below.
    locale->getMessage(id("Spacing"));              // looked up only: untranslated
    struct Case {
        Locale* locale;
        int32_t flags;
        const char* abort;
        const char* retry;
        const char* spacing;
    };
    const char* empty = nullptr;
    // Without flags only a translation that differs from the English text is written, so "Retry"
    // stays empty although it was set. With the every-text flag the gaps are filled from the
    // English text, and the native locale, which has no translations, then writes the English
    // texts throughout. A null pointer marks a message that is written without text.
    const Case cases[] = {
        {locale, 0, "Abbrechen", empty, empty},
        {locale, LOCALE_WRITE_EVERY_TEXT, "Abbrechen", "Retry", "Spacing"},
        {native, 0, empty, empty, empty},
        {native, LOCALE_WRITE_EVERY_TEXT | LOCALE_WRITE_FILE_TEXTS, "Abort", "Retry", "Spacing"},
    };
    for (const Case& c : cases) {
        DOM::Node document = createLocaleDocument(c.locale, c.flags);
        ASSERT_FALSE(document.isEmpty());
        const std::string xml = toUTF8(DOM::getXML(document));
        const std::pair<const char*, const char*> expected[] = {
            {"Abort", c.abort}, {"Retry", c.retry}, {"Spacing", c.spacing}};
        for (auto [name, text] : expected) {
            // The expected form is, for example, name="Abort">Abbrechen</message> with a text and
            // name="Retry"/> without one. Including the end of the element makes sure that an
            // empty message does not pass for a filled one.
            const std::string element = std::string("<message name=\"") + name + "\"" +
                                        (text ? std::string(">") + text + "</message>" : std::string("/>"));
            EXPECT_NE(xml.find(element), std::string::npos) << c.flags << " " << element << "\n" << xml;
        }
    }
    // Texts known only from files are written only with the flag that asks for them.
    registerFileMessage("From a file");
    // Unlike saveLocale, createLocaleDocument obeys both flags, so the combinations are tried here
    // as well.
    for (int32_t flags : {0, 1, 2, 3}) {
        const std::string xml = toUTF8(DOM::getXML(createLocaleDocument(locale, flags)));
        EXPECT_EQ(xml.find("name=\"From a file\"") != std::string::npos,
                  (flags & LOCALE_WRITE_FILE_TEXTS) != 0)
            << flags;
    }
}

TEST_F(LocaleFile, FolderIsReadInFileNameOrder) {
    qortest::TempFolder temp;
    const auto folder = temp / "locales";
    // This makes a folder whose name ends in .xml, along with its parent. It must be passed over,
    // since the name alone does not make it a locale file.
    std::filesystem::create_directories(folder / "d.xml");
    const auto file = [&](const char* name, const char* abort) {
        qortest::writeFile(folder / name,
                  locale2008(std::string("<description>Same</description><message name=\"Abort\">") + abort +
                             "</message>"));
    };
    // Created out of order: the later name wins whatever the folder listing says.
    file("b.xml", "from b");
    file("a.xml", "from a");
    file("C.XML", "upper case is no locale file");
    file("e.xml.bak", "no locale file");
    // A broken file must not stop the others from loading: it adds nothing to the result and no
    // exception reaches the caller.
    qortest::writeFile(folder / "c.xml", "<broken");
    const std::vector<Locale*> loaded = loadLocaleFolder(qortest::wide(folder));
    // Only a.xml and b.xml load. They share one description, so the second updates the locale made
    // by the first, and the result holds the same pointer twice. Source and text are then those of
    // b.xml, the later name.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], loaded[1]);
    EXPECT_EQ(loaded[0]->getSource(), qortest::wide(folder / "b.xml"));
    EXPECT_EQ(loaded[0]->getMessageText(id("Abort")), u"from b");
    // A folder that does not exist counts as one without files, not as an error.
    EXPECT_TRUE(loadLocaleFolder(qortest::wide(temp / "missing")).empty());
}

}  // namespace
