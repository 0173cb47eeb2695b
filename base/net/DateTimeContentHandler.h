#pragma once
// Reads the answer of the web site's date-time service: one "now" element in the
// date-time namespace with the date, the time of day, the service's answer code
// and the version "1.0". Any other element stops the parse.

#include <string>

#include "base/DateTime.h"
#include "base/xml/SAXContentHandler.h"

// The namespace of the date-time answer.
inline constexpr const char16_t* kDateTimeNamespace = u"http://www.varno.example/xml/2004/datetime/1.0";

class DateTimeContentHandler : public SAXContentHandler {
public:
    // `answerCode` is the code the service has to send; an empty code accepts no answer.
    explicit DateTimeContentHandler(std::u16string answerCode) : answerCode_(std::move(answerCode)) {}
    ~DateTimeContentHandler() override;

    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string& qName, const SAXAttributes& attributes) override;

    // 0 until an answer was accepted.
    DateTime getTime() const { return time_; }

private:
    std::u16string answerCode_;
    DateTime time_;
};
