/*
 * Turns C++ exceptions and processor faults into readable text and shows error reports in the
 * host's message boxes. The two fault translators first deal with the codes they treat in their
 * own way, then ask one shared table, and fall back on the bare code in hex when the table answers
 * with an empty string. Error reports are built from the message, the exception's class and the
 * throw and catch locations. The handlers near the end turn a pure virtual call or a failed
 * allocation into an exception that callers can catch.
 */
#include "qor/entry/FailureReporting.h"

#include <new>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/Product.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/regeneration/MemoryFailure.h"

namespace {

const Message UNEXPECTED_CAPTION = "Exception";

// Building a string from a null pointer is undefined, so a missing text is replaced here before it
// reaches the formatter.
std::u16string textOrNull(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"<NULL>"; }

std::u16string address(uint64_t value) { return toHexText(reinterpret_cast<const void*>(value)); }

// The texts both translators share, by code; empty for a code without its own.
std::u16string commonFaultText(const NativeFaultRecord& record) {
    const std::u16string at = address(record.address);
    switch (record.code) {
        case 0x80000002:
            return format(u"Misalignment of operand at address %1.", at);
        case 0x80000004:
            return format(u"Got signal from single-instruction mechanism at address %1.", at);
        // The first information value tells the kind of access and the second the address that was
        // touched. Kinds other than 0 and 1 get a text that names neither reading nor writing.
        case 0xC0000005: {
            const std::u16string invalid = address(record.information[1]);
            if (record.information[0] == 0) {
                return format(u"Access violation at address %1 due to read access of invalid address %2.", at,
                              invalid);
            }
            if (record.information[0] == 1) {
                return format(u"Access violation at address %1 due to write access of invalid address %2.",
                              at, invalid);
            }
            return format(u"Access violation at address %1 due to access of invalid address %2.", at,
                          invalid);
        }
        case 0xC0000006:
            return format(u"Access of non-present page at address %1.", at);
        case 0xC0000025:
            return format(u"Non-continueable execution at address %1.", at);
        case 0xC0000026:
            return format(u"Invalid disposition at address %1.", at);
        case 0xC000008C:
            return format(u"Access of out-of-bounds element at address %1.", at);
        case 0xC000008D:
            return format(u"Floating-point operation on denormalized operand at address %1.", at);
        case 0xC000008E:
            return format(u"Floating-point division by zero at address %1.", at);
        case 0xC000008F:
            return format(u"Inexact floating-point result at address %1.", at);
        case 0xC0000090:
            return format(u"Invalid floating-point operation at address %1.", at);
        case 0xC0000091:
            return format(u"Floating-point overflow at address %1.", at);
        case 0xC0000092:
            return format(u"Overflow or underflow of floating-point stack at address %1.", at);
        case 0xC0000093:
            return format(u"Floating-point underflow at address %1.", at);
        case 0xC0000094:
            return format(u"Integer division by zero at address %1.", at);
        case 0xC0000095:
            return format(u"Integer overflow at address %1.", at);
        case 0xC0000096:
            return format(u"Execution of priveledged instruction at address %1.", at);
        case 0xC000001D:
            return format(u"Execution of illegal instruction at address %1.", at);
        case 0xC00000FD:
            return format(u"Stack overflow at address %1.", at);
        case 0xC06D007E:
            return format(u"Module %1 not found exception during delayed load occurred at address %2.",
                          record.module, at);
        case 0xC06D007F:
            return format(u"Function %1:%2 not found exception during delayed load occurred at address %3.",
                          record.module, record.procedure, at);
        // The empty text is the signal for both translators to use their own fallback. A code
        // added above therefore changes the wording of both at once.
        default:
            return {};
    }
}

// The code under which the Visual C++ runtime raises a thrown object. Both translators handle it
// before the shared table, which has no entry for it.
constexpr uint32_t CPP_EXCEPTION = 0xE06D7363;

bool carriesThrownType(const NativeFaultRecord& record) {
    return record.informationCount >= 3 && !record.thrownType.empty();
}

}  // namespace

void reportDispatchedException(std::exception_ptr, platform::ui::WindowHandle, uint32_t) {
    // Works on the exception being handled, not on the pointer passed in, so it has to be called
    // while a catch block is active.
    reportCurrentException(CatchLocation{u"platform/ui/core/Wnd", 0});
}

std::u16string formatErrorReport(const Exception* exception, const std::u16string& message,
                                 const std::u16string& kind, const CatchLocation& location) {
    if (exception != nullptr) {
        const char* className = exception->getClassName();
        const SourceLocation& thrown = exception->getLocation();
        return format(u"%1\r\nType: %2\r\nThrown at: %3:%4\r\nCaught at: %5:%6", message,
                      className != nullptr ? toWide(className) : std::u16string(u"<NULL>"),
                      textOrNull(thrown.file), thrown.line, location.file.empty() ? u"<NULL>" : location.file,
                      location.line);
    }
    return format(u"%1\r\n%2\r\nCaught at: %3:%4", message, kind,
                  location.file.empty() ? u"<NULL>" : location.file, location.line);
}

void showErrorReport(const Exception* exception, const std::u16string& message, const std::u16string& kind,
                     const CatchLocation& location) {
    showHostMessage(formatErrorReport(exception, message, kind, location), Product::getTitle());
}

std::u16string describeNativeFault(const NativeFaultRecord& record) {
    const std::u16string at = address(record.address);
    if (record.code == 0x80000003) {
        return u"Breakpoint encountered.";
    }
    if (record.code == CPP_EXCEPTION) {
        if (carriesThrownType(record)) {
            return formatPrintf(u"Unhandled C++ exception (0x%08x %s) at address %s.",
                                static_cast<uint32_t>(record.thrownObject), record.thrownType, at);
        }
        return format(u"Unhandled C++ exception at address %1.", at);
    }
    std::u16string text = commonFaultText(record);
    // A code missing from the table still gives a text: 0xC0000409 reads "Exception 0xc0000409
    // occurred at address", followed by the address.
    return !text.empty() ? text : formatPrintf(u"Exception 0x%08x occurred at address %s.", record.code, at);
}

std::u16string describeRegenerationFault(const NativeFaultRecord& record) {
    const std::u16string at = address(record.address);
    switch (record.code) {
        case 0xC0000008:
        case 0xC0000017:
        case 0xC000013A:
            // The fallback after the switch yields a text for any other code, so an empty result
            // can only come from these three and a caller can take it as nothing to report.
            return {};
        case 0x80000003:
            return u"breakpoint encountered";
        case CPP_EXCEPTION:
            if (carriesThrownType(record)) {
                return format(u"Unhandled C++ exception (%1 %2) at address %3.", address(record.thrownObject),
                              record.thrownType, at);
            }
            return format(u"Unhandled C++ exception at address %1.", at);
        default:
            break;
    }
    std::u16string text = commonFaultText(record);
    return !text.empty() ? text
                         : format(u"Exception %1 occurred at address %2.",
                                  toHexText(record.code, HEX_PREFIX | HEX_PAD), at);
}

NativeException makeNativeException(const NativeFaultRecord& record) {
    NativeException exception;
    exception.address = record.address;
    // For an access violation the second information value is the address that was touched. For
    // other codes dataAddress stays as constructed.
    if (record.code == 0xC0000005) {
        exception.dataAddress = record.information[1];
    }
    exception.setMessage(describeNativeFault(record));
    return exception;
}

// Leaves by throwing, because the runtime ends the process when a pure-call handler returns.
void purecallHandler() { throwException(NotImplementedException()); }

void outOfMemoryNewHandler() {
    outOfMemoryHandler(0);
    // operator new calls its handler again and again until memory is found or the handler throws.
    // Returning from here would retry the allocation; the throw ends that loop.
    throw std::bad_alloc();
}

void reportUnexpectedException(const Exception& exception) {
    showHostMessage(formatUnexpectedException(exception), getMessageText(UNEXPECTED_CAPTION));
}
