/*
 * Turns a caught value into four report arguments and passes them to whichever reporter the slot
 * holds. reportCurrentException sorts the value by type and calls the matching function, and these
 * all end in dispatchErrorReport. formatUnexpectedException stands apart: it composes a text and
 * reports nothing.
 */
#include "qor/ErrorReports.h"

#include <atomic>
#include <typeinfo>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

const Message UNEXPECTED_WITH_LOCATION = "Unexpected C++ exception %1 (%2:%3) occured.";
const Message UNEXPECTED_WITH_CLASS = "Unexpected C++ exception %1 occured.";
const Message UNEXPECTED = "Unexpected C++ exception occured.";

// Atomic, so reporters can be exchanged and called from different threads without a lock.
std::atomic<ErrorReporter> reporterSlot{&defaultErrorReporter};

// Building a string from a null pointer is undefined, so a thrown null text gets a visible
// placeholder.
std::u16string literalOrNull(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : u"<NULL>";
}

std::u16string runtimeClassName(const std::type_info& type) { return toWide(internTypeName(type)); }

}  // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter) { return reporterSlot.exchange(reporter); }

ErrorReporter getErrorReporter() { return reporterSlot.load(); }

void defaultErrorReporter(const Exception*, const std::u16string&, const std::u16string&,
                          const CatchLocation&) {}

void dispatchErrorReport(const Exception* exception, const std::u16string& message,
                         const std::u16string& kind, const CatchLocation& location) {
    // The slot is read once into a local. Testing and calling through two reads could call null if
    // another thread emptied the slot in between.
    if (ErrorReporter reporter = reporterSlot.load()) {
        reporter(exception, message, kind, location);
    }
}

void reportException(const Exception& exception, const CatchLocation& location) {
    dispatchErrorReport(&exception, exception.getMessage(), runtimeClassName(typeid(exception)), location);
}

void reportStdException(const std::exception& exception, const CatchLocation& location) {
    // The first argument is null because this object is no Exception; a reporter must check the
    // pointer before using it.
    dispatchErrorReport(nullptr, toWide(exception.what()), runtimeClassName(typeid(exception)), location);
}

void reportError(const std::u16string& message, const std::u16string& kind, const CatchLocation& location) {
    dispatchErrorReport(nullptr, message, kind, location);
}

void reportCurrentException(const CatchLocation& location) {
    try {
        // Rethrows the exception being handled to find its type, so this must be called from
        // within a catch block; with no exception active, the bare throw ends the process.
        throw;
    } catch (const Exception& exception) {
        reportException(exception, location);
    } catch (const std::exception& exception) {
        reportStdException(exception, location);
    } catch (const std::u16string& text) {
        reportError(text, u"Literal", location);
    } catch (const char16_t* text) {
        reportError(literalOrNull(text), u"Literal", location);
    } catch (...) {
        // Types not listed above land here with an empty kind, for example a thrown narrow
        // literal, which is a const char* and matches none of the other handlers.
        reportError(u"An unknown error occurred!", u"", location);
    }
}

std::u16string formatUnexpectedException(const Exception& exception) {
    const char* className = exception.getClassName();
    if (className == nullptr) {
        return getMessageText(UNEXPECTED);
    }
    const SourceLocation& thrown = exception.getLocation();
    if (thrown.file != nullptr) {
        return format(getMessageText(UNEXPECTED_WITH_LOCATION), toWide(className),
                      std::u16string(thrown.file), thrown.line);
    }
    return format(getMessageText(UNEXPECTED_WITH_CLASS), toWide(className));
}
