/*
 * Collects the fields of a version document while a SAX reader walks it. Start tags carry the
 * product, number and date data in attributes, whereas notes are gathered as character text and
 * stored at their end tag. Returning false from a callback stops the parse; unknown elements
 * return true and are passed over.
 */
#include "base/net/VersionContentHandler.h"

#include "base/TextConversion.h"

VersionContentHandler::~VersionContentHandler() = default;

bool VersionContentHandler::startDocument() { return true; }

bool VersionContentHandler::endDocument() { return true; }

bool VersionContentHandler::startElement(const std::u16string&, const std::u16string& localName,
                                         const std::u16string&, const SAXAttributes& attributes) {
    // Text counts from the latest start tag on, so blanks between earlier elements do not end up
    // in a note.
    text_.clear();
    if (localName == u"version") {
        Validified<std::u16string> product = getAttribute(attributes, u"product");
        Validified<std::u16string> version = getAttribute(attributes, u"version");
        if (!product.isValid() || !version.isValid()) {
            return false;
        }
        product_ = product.getValue();
        versionText_ = version.getValue();
    } else if (localName == u"release") {
        // All four numbers are parsed before any is stored, so a bad attribute cannot leave a mix
        // of old and new numbers.
        Validified<uint32_t> major = parseValidifiedInteger(getAttribute(attributes, u"major"));
        Validified<uint32_t> minor = parseValidifiedInteger(getAttribute(attributes, u"minor"));
        Validified<uint32_t> micro = parseValidifiedInteger(getAttribute(attributes, u"micro"));
        Validified<uint32_t> build = parseValidifiedInteger(getAttribute(attributes, u"build"));
        if (!major.isValid() || !minor.isValid() || !micro.isValid() || !build.isValid()) {
            return false;
        }
        major_ = *major;
        minor_ = *minor;
        micro_ = *micro;
        build_ = *build;
    } else if (localName == u"date") {
        Validified<uint32_t> day = parseValidifiedInteger(getAttribute(attributes, u"day"));
        Validified<uint32_t> month = parseValidifiedInteger(getAttribute(attributes, u"month"));
        Validified<uint32_t> year = parseValidifiedInteger(getAttribute(attributes, u"year"));
        // Checks only that the three are numbers; what they mean as a date is left to
        // DateTime::fromDate.
        if (!day.isValid() || !month.isValid() || !year.isValid()) {
            return false;
        }
        releaseDate_ = DateTime::fromDate(*day, *month, *year);
    }
    return true;
}

bool VersionContentHandler::endElement(const std::u16string&, const std::u16string& localName,
                                       const std::u16string&) {
    if (localName == u"note" && !text_.empty()) {
        notes_.push_back(text_);
    }
    return true;
}

bool VersionContentHandler::characters(const std::u16string& text) {
    // Appends, because a SAX reader may deliver one run of text in several pieces.
    text_ += text;
    return true;
}
