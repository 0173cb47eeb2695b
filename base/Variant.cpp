/*
 * Converts a Variant to wide text, narrow text, an unsigned 32-bit number or a double. Each
 * conversion switches on kind(), which has already turned unknown type words into EMPTY, and then
 * reads the value field at the width of that kind. Owned texts come from their own string members
 * instead. The two text conversions follow the same cases, so a change to one kind's display
 * belongs in both.
 */
#include "base/Variant.h"

#include "base/CodePage.h"
#include "base/LocaleHooks.h"
#include "base/TextConversion.h"

namespace {

constexpr char16_t UNSPECIFIED_WIDE[] = u"<UNSPECIFIED>";
constexpr char UNSPECIFIED_NARROW[] = "<UNSPECIFIED>";
constexpr char16_t NULL_WIDE[] = u"<NULL>";
constexpr char NULL_NARROW[] = "<NULL>";

// A real value toward zero as a signed 32-bit integer taken as unsigned. Values
// outside that range (and NaN) give 0x80000000, as the processor's conversion does.
uint32_t truncateToUInt32(double value) {
    // The bounds are open and one beyond the int32 limits because the fraction is dropped later:
    // -2147483648.5 passes and becomes -2147483648, while 3000000000.0 gives 0x80000000. The test
    // is negated so that NaN, which fails both comparisons, is caught too.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return 0x80000000u;
    }
    // The step through int32_t keeps negative values defined: -1.5 becomes -1 and then 0xFFFFFFFF.
    // Converting a negative double of -1 or below straight to unsigned is undefined in C++.
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

}  // namespace

std::u16string Variant::toWideText() const {
    switch (kind()) {
        case EMPTY:
            return UNSPECIFIED_WIDE;
        case POINTER:
        case CONST_POINTER:
            return toHexText(load<const void*>());
        case BOOL:
            // Read as a byte, not as bool, because withType can put any bits here; a nonzero low
            // byte counts as true.
            return load<uint8_t>() != 0 ? u"true" : u"false";
        case INT8:
            return toText(load<int8_t>());
        case UINT8:
            return toText(load<uint8_t>());
        case INT16:
            return toText(load<int16_t>());
        case UINT16:
            return toText(load<uint16_t>());
        case INT32:
        case LONG32:
            return toText(load<int32_t>());
        case UINT32:
        case ULONG32:
            return toText(load<uint32_t>());
        case INT64:
            return toText(load<int64_t>());
        case UINT64:
            return toText(load<uint64_t>());
        case FLOAT:
            return toTextG(load<float>());
        case DOUBLE:
        // The constructor narrows a long double to double before storing it, so both kinds hold
        // the same eight bytes.
        case LONG_DOUBLE:
            return toTextG(load<double>());
        case NARROW_CHARS: {
            const char* text = load<const char*>();
            // Null is caught here because the text is borrowed and its length is found by reading
            // up to the terminating zero.
            return text != nullptr ? toWide(text) : NULL_WIDE;
        }
        case WIDE_CHARS: {
            const char16_t* text = load<const char16_t*>();
            return text != nullptr ? std::u16string(text) : NULL_WIDE;
        }
        case NARROW_TEXT:
            return toWide(narrowText_);
        case WIDE_TEXT:
            return wideText_;
        case MESSAGE:
            // Only the id is stored, so the same Variant can show another text after the current
            // locale changes.
            return currentMessageText(load<uint32_t>());
    }
    return UNSPECIFIED_WIDE;
}

std::string Variant::toNarrowText() const {
    switch (kind()) {
        case EMPTY:
            return UNSPECIFIED_NARROW;
        case POINTER:
        case CONST_POINTER:
            return toNarrowHexText(load<const void*>());
        case BOOL:
            return load<uint8_t>() != 0 ? "true" : "false";
        case INT8:
            // The leading :: is required: inside the class, the member toNarrowText hides the free
            // functions of that name.
            return ::toNarrowText(load<int8_t>());
        case UINT8:
            return ::toNarrowText(load<uint8_t>());
        case INT16:
            return ::toNarrowText(load<int16_t>());
        case UINT16:
            return ::toNarrowText(load<uint16_t>());
        case INT32:
        case LONG32:
            return ::toNarrowText(load<int32_t>());
        case UINT32:
        case ULONG32:
            return ::toNarrowText(load<uint32_t>());
        case INT64:
            return ::toNarrowText(load<int64_t>());
        case UINT64:
            return ::toNarrowText(load<uint64_t>());
        case FLOAT:
            return toNarrowTextG(load<float>());
        case DOUBLE:
        case LONG_DOUBLE:
            return toNarrowTextG(load<double>());
        case NARROW_CHARS: {
            const char* text = load<const char*>();
            return text != nullptr ? std::string(text) : NULL_NARROW;
        }
        case WIDE_CHARS: {
            const char16_t* text = load<const char16_t*>();
            return text != nullptr ? toNarrow(text) : NULL_NARROW;
        }
        case NARROW_TEXT:
            return narrowText_;
        case WIDE_TEXT:
            return toNarrow(wideText_);
        case MESSAGE:
            return toNarrow(currentMessageText(load<uint32_t>()));
    }
    return UNSPECIFIED_NARROW;
}

uint32_t Variant::toUInt32() const {
    switch (kind()) {
        case INT8:
            // Widened with its sign first, so INT8 -1 gives 0xFFFFFFFF, whereas UINT8 255 gives
            // 255.
            return static_cast<uint32_t>(static_cast<int32_t>(load<int8_t>()));
        case INT16:
            return static_cast<uint32_t>(static_cast<int32_t>(load<int16_t>()));
        case UINT8:
            return load<uint8_t>();
        case UINT16:
            return load<uint16_t>();
        case INT32:
        case UINT32:
        case LONG32:
        case ULONG32:
            return load<uint32_t>();
        case INT64:
        case UINT64:
            // Keeps the low 32 bits: 0x100000005 gives 5.
            return static_cast<uint32_t>(load<uint64_t>());
        case FLOAT:
            return truncateToUInt32(load<float>());
        case DOUBLE:
        case LONG_DOUBLE:
            return truncateToUInt32(load<double>());
        // Pointers, BOOL, texts, messages and EMPTY all answer 0; digits in a text are not parsed.
        default:
            return 0;
    }
}

double Variant::toDouble() const {
    switch (kind()) {
        case INT8:
            return load<int8_t>();
        case UINT8:
            return load<uint8_t>();
        case INT16:
            return load<int16_t>();
        case UINT16:
            return load<uint16_t>();
        case INT32:
        // Signed and unsigned kinds must stay apart here, unlike in toUInt32: the bits 0xFFFFFFFF
        // are -1.0 as INT32 but 4294967295.0 as UINT32.
        case LONG32:
            return load<int32_t>();
        case UINT32:
        case ULONG32:
            return load<uint32_t>();
        case INT64:
            // A double holds 53 significant bits, so larger integers may be rounded:
            // 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(load<int64_t>());
        case UINT64:
            return static_cast<double>(load<uint64_t>());
        case FLOAT:
            return load<float>();
        case DOUBLE:
        case LONG_DOUBLE:
            return load<double>();
        default:
            return 0.0;
    }
}
