/*
 * Accepts a date-time answer only when its one element passes every check, and then turns its
 * attributes into a DateTime. startElement does all the work: it matches the element, reads the
 * attributes, compares version and answer code, and sets time_ last. A refused element therefore
 * leaves time_ as it was.
 */
#include "base/net/DateTimeContentHandler.h"

#include "base/net/VersionContentHandler.h"

DateTimeContentHandler::~DateTimeContentHandler() = default;

bool DateTimeContentHandler::startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                          const std::u16string&, const SAXAttributes& attributes) {
    if (namespaceURI != kDateTimeNamespace || localName != u"now") {
        return false;
    }
    Validified<uint32_t> day = parseValidifiedInteger(getAttribute(attributes, u"day"));
    Validified<uint32_t> month = parseValidifiedInteger(getAttribute(attributes, u"month"));
    Validified<uint32_t> year = parseValidifiedInteger(getAttribute(attributes, u"year"));
    Validified<uint32_t> hour = parseValidifiedInteger(getAttribute(attributes, u"hour"));
    Validified<uint32_t> minutes = parseValidifiedInteger(getAttribute(attributes, u"minutes"));
    Validified<uint32_t> seconds = parseValidifiedInteger(getAttribute(attributes, u"seconds"));
    Validified<std::u16string> authentication = getAttribute(attributes, u"authentication");
    Validified<std::u16string> version = getAttribute(attributes, u"version");
    // All eight values have to be valid before the code below dereferences them.
    if (!day.isValid() || !month.isValid() || !year.isValid() || !hour.isValid() || !minutes.isValid() ||
        !seconds.isValid() || !authentication.isValid() || !version.isValid()) {
        return false;
    }
    // An unset code would accept an answer that carries an empty one.
    if (*version != u"1.0" || answerCode_.empty() || *authentication != answerCode_) {
        return false;
    }
    // The seconds of the day wrap in 32 bits unsigned as the service's numbers are read.
    const uint32_t secondsOfDay = (*hour * 60u + *minutes) * 60u + *seconds;
    // The date supplies the start of the day, and a second counts 1000000 units. 23:59:59 is 86399
    // seconds or 86399000000 units, too many for 32 bits, hence the cast before the
    // multiplication.
    time_ = DateTime(DateTime::fromDate(*day, *month, *year).getValue() +
                     static_cast<int64_t>(secondsOfDay) * 1000000);
    return true;
}
