/*
 * Reads a locale XML file into the process-wide locale table and builds such a document from a
 * locale. On reading, the SAX reader feeds a content handler; only after a parse without errors
 * are the collected names turned into message ids, the translations stored by id and the listeners
 * told. On writing, one builder fills a DOM document for both the saved file and the editor, which
 * differ in the messages that get text. A failed parse ends in an exception, a failed write in
 * false or an empty node. Ids stay out of the file: the native English text is the key in both
 * directions.
 */
#include "base/locale/LocaleFile.h"

#include <algorithm>
#include <mutex>

#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleContentHandler.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleState.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/SAXXMLReader.h"
#include "base/xml/XMLException.h"
#include "platform/os/ComApartment.h"

namespace {

constexpr std::size_t kTranslationStep = 256;

// Prefers what the error handler recorded, since that has line, column and reason; without a
// record only the passed code is reported. Callers get the same exception type either way.
[[noreturn]] void throwReadFailure(const SAXErrorHandlerImpl& errors, int32_t code) {
    DOM::SAXParseException failure;
    if (errors.hasError()) {
        const DOM::SAXParseException& recorded = errors.getError();
        failure.setErrorCode(recorded.errorCode);
        failure.setLine(recorded.line);
        failure.setColumn(recorded.column);
        failure.setReason(recorded.reason);
    } else {
        failure.setErrorCode(code);
    }
    throwException(failure);
}

// The translations of the collected pairs, indexed by message id; a later pair
// for a name replaces an earlier one. The size stays a multiple of 256. Every
// name is registered as registerFileMessage would, under one hold of the lock.
std::vector<std::u16string> translationsById(std::vector<std::pair<std::string, std::u16string>>& messages) {
    std::vector<std::u16string> translations;
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    for (auto& [name, text] : messages) {
        // The flag applies only to a text not registered before. One the program registered itself
        // keeps its own flags, which later lets the writer tell the two kinds apart.
        const uint32_t id = findOrRegisterText(state, name, MESSAGE_FROM_FILE, false);
        if (id >= translations.size()) {
            // Rounds up to the next multiple of 256 above the id: id 255 gives 511 / 256 * 256 =
            // 256 slots, id 256 gives 512. Slots without a translation stay empty.
            translations.resize((id + kTranslationStep) / kTranslationStep * kTranslationStep);
        }
        // Moves the text out, so the handler's pairs cannot be used for a second pass.
        translations[id] = std::move(text);
    }
    return translations;
}

bool isNativeLocale(const Locale* locale) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    return state.native == locale;
}

void appendTextElement(const DOM::Node& document, const DOM::Node& root, const std::u16string& name,
                       const std::u16string& text) {
    DOM::Node element = DOM::createElement(document, name, kLocaleNamespace);
    DOM::appendText(element, DOM::createTextNode(document, text));
    DOM::appendElement(root, element);
}

// Fills an empty document with the locale file. `forEditor` chooses the message
// contents of createLocaleDocument over those of saveLocale.
void buildLocaleDocument(const DOM::Node& document, Locale* locale, int32_t flags, bool forEditor) {
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml", u"version='1.0' encoding='utf-8'"));
    DOM::appendProcessingInstruction(
        document,
        DOM::createProcessingInstruction(document, u"xml-stylesheet", u"type='text/xsl' href='locale.xsl'"));
    DOM::Node root = DOM::createElement(document, u"locale", kLocaleNamespace);
    DOM::appendRootElement(document, root);

    const std::u16string vendorUrl = getPropertyText(kVendorUrlProperty);
    const std::u16string formalName = getPropertyText(kFormalNameProperty);
    const std::u16string version = getPropertyText(kVersionProperty);
    if (!vendorUrl.empty()) {
        DOM::appendComment(root,
                           DOM::createComment(document, u"For more information please see " + vendorUrl));
    }
    if (!formalName.empty() && !version.empty()) {
        DOM::appendComment(root, DOM::createComment(document, formalName + u" " + version));
    }
    DOM::appendComment(
        root, DOM::createComment(document, u"The content of this document may be covered by copyright"));

    appendTextElement(document, root, u"description", Locale::getDescription(locale));
    appendTextElement(document, root, u"country", Locale::getCountry(locale));
    appendTextElement(document, root, u"meta", Locale::getMeta(locale));

    const bool everyText = (flags & LOCALE_WRITE_EVERY_TEXT) != 0;
    const bool fileTexts = (flags & LOCALE_WRITE_FILE_TEXTS) != 0;
    // Asked once before the loop, as the answer takes the state's lock and holds for every
    // message.
    const bool native = forEditor && isNativeLocale(locale);
    const uint32_t count = getNextMessageId();
    for (uint32_t id = 0; id < count; ++id) {
        const std::string nativeText = getNativeText(id);
        // Skips ids without a native text, and, unless LOCALE_WRITE_FILE_TEXTS is set, those whose
        // usage flags are exactly MESSAGE_FROM_FILE.
        if (nativeText.empty() || (!fileTexts && getMessageFlags(id) == MESSAGE_FROM_FILE)) {
            continue;
        }
        const std::u16string name = toWide(nativeText);
        const LocaleMessage* message = locale->getMessage(id);
        std::u16string text = message->text;
        bool written;
        if (forEditor) {
            const bool translated = (message->state & LOCALE_MESSAGE_UNTRANSLATED) == 0;
            // For the editor, LOCALE_WRITE_EVERY_TEXT admits everything. Without it a text must
            // differ from the English one and be translated, or belong to the native locale:
            // "Open" held as "Open" is left out, as is a differing text still marked untranslated
            // in another locale.
            written = (everyText || native || translated) && (everyText || text != name);
        } else {
            written = text != name;
        }
        DOM::Node element = DOM::createElement(document, u"message", kLocaleNamespace);
        DOM::setAttribute(element, u"name", name);
        // The element is appended even when it gets no text, so the file still lists the name for
        // a translator. Read back, an empty message stores no translation.
        if (written && !text.empty()) {
            DOM::appendText(element, DOM::createTextNode(document, text));
        }
        DOM::appendElement(root, element);
    }
}

}  // namespace

namespace {

// Reads and stores a locale file as loadLocale does; with `onlyLocales` a
// document whose root is no locale is read but not stored.
Locale* readLocale(const std::u16string& pathOrURL, bool onlyLocales) {
    // Declared first, so it is destroyed last: the reader, the handlers and their references are
    // gone before this thread's parser set-up ends.
    ComInitializer com;
    if (!com.isInitialized()) {
        return nullptr;
    }
    SAXXMLReader reader;
    Reference<LocaleContentHandler> handler(new LocaleContentHandler());
    Reference<SAXErrorHandlerImpl> errors(new SAXErrorHandlerImpl());
    int32_t result = platform::S_OK;
    try {
        reader.putContentHandler(handler);
        reader.putErrorHandler(errors);
        result = reader.parseURL(pathOrURL);
    } catch (const COMException& thrown) {
        throwReadFailure(*errors, thrown.errorCode);
    } catch (...) {
        throwReadFailure(*errors, 0);
    }
    // Anything but S_OK counts as failure, including other success codes, and so does an error the
    // handler recorded while the call itself succeeded. Up to here nothing shared has been
    // touched, so a failed read leaves texts and locales as they were.
    if (platform::failed(result) || result != platform::S_OK || errors->hasError()) {
        throwReadFailure(*errors, result);
    }
    reader.putContentHandler(nullptr);
    reader.putErrorHandler(nullptr);
    // Must come before translationsById, which would already register the foreign document's names
    // as texts.
    if (onlyLocales && !handler->localeRoot) {
        return nullptr;
    }

    // The argument is built first and gives up the lock before findOrCreateLocale takes it again.
    // Reading a file whose description is already known updates that same Locale object, so
    // pointers to it stay valid.
    Locale* locale = findOrCreateLocale(handler->description, translationsById(handler->messages));
    locale->setCountry(handler->country);
    locale->setMeta(handler->meta);
    locale->setSource(pathOrURL);
    // Comes last, so listeners see the locale with its messages, country, meta and source in
    // place.
    notifyLocaleLoaded(locale);
    return locale;
}

}  // namespace

Locale* loadLocale(const std::u16string& pathOrURL) { return readLocale(pathOrURL, false); }

Locale* importLocale(const std::u16string& pathOrURL) { return readLocale(pathOrURL, true); }

bool saveLocale(Locale* locale, const std::u16string& path, int32_t flags) {
    if (locale == nullptr) {
        return false;
    }
    try {
        // Lives inside the try block and ahead of the document, so the nodes are released before
        // the set-up ends, also when an exception unwinds.
        ComInitializer com;
        if (!com.isInitialized()) {
            return false;
        }
        DOM::Node document;
        if (!DOM::createDocument(document)) {
            return false;
        }
        buildLocaleDocument(document, locale, flags, false);
        return DOM::saveDocumentFormatted(document, path);
    } catch (...) {
        return false;
    }
}

DOM::Node createLocaleDocument(Locale* locale, int32_t flags) {
    if (locale == nullptr) {
        return DOM::Node();
    }
    try {
        DOM::Node document;
        if (!DOM::createDocument(document)) {
            return DOM::Node();
        }
        buildLocaleDocument(document, locale, flags, true);
        // The document outlives this call, so a set-up made here would end too early; the caller's
        // must last as long as it uses the nodes.
        return document;
    } catch (...) {
        return DOM::Node();
    }
}
