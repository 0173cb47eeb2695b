#pragma once
// The library's typed value: one of 22 kinds (pointers, bool, every integer
// width, floating point, borrowed and owned narrow and wide texts, a localized
// message). It carries the arguments of format() and turns any kind into display
// text, an unsigned 32-bit number or a double by fixed rules. Copied by value.
//
// On this platform long is 64 bits wide, so long and unsigned long take the
// 64-bit kinds; the 32-bit "long" kinds stay for values built with withType().

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class Message;
class WideMessage;

class Variant {
public:
    enum Type : int32_t {
        EMPTY = 0,
        POINTER = 1,
        CONST_POINTER = 2,
        BOOL = 3,
        INT8 = 4,
        UINT8 = 5,
        INT16 = 6,
        UINT16 = 7,
        INT32 = 8,
        UINT32 = 9,
        LONG32 = 10,
        ULONG32 = 11,
        INT64 = 12,
        UINT64 = 13,
        FLOAT = 14,
        DOUBLE = 15,
        LONG_DOUBLE = 16,
        NARROW_CHARS = 17,  // borrowed, may be null: must outlive the Variant
        WIDE_CHARS = 18,    // borrowed, may be null: must outlive the Variant
        NARROW_TEXT = 19,
        WIDE_TEXT = 20,
        MESSAGE = 21,  // a message id: the text of the message in the current locale
    };

    Variant() = default;
    Variant(void* value) : type_(POINTER) { store(value); }
    Variant(const void* value) : type_(CONST_POINTER) { store(value); }
    Variant(bool value) : type_(BOOL) { store(value); }
    Variant(signed char value) : type_(INT8) { store(static_cast<int8_t>(value)); }
    Variant(unsigned char value) : type_(UINT8) { store(static_cast<uint8_t>(value)); }
    Variant(short value) : type_(INT16) { store(static_cast<int16_t>(value)); }
    Variant(unsigned short value) : type_(UINT16) { store(static_cast<uint16_t>(value)); }
    Variant(int value) : type_(INT32) { store(static_cast<int32_t>(value)); }
    Variant(unsigned int value) : type_(UINT32) { store(static_cast<uint32_t>(value)); }
    Variant(long value) : type_(INT64) { store(static_cast<int64_t>(value)); }
    Variant(unsigned long value) : type_(UINT64) { store(static_cast<uint64_t>(value)); }
    Variant(long long value) : type_(INT64) { store(static_cast<int64_t>(value)); }
    Variant(unsigned long long value) : type_(UINT64) { store(static_cast<uint64_t>(value)); }
    Variant(float value) : type_(FLOAT) { store(value); }
    Variant(double value) : type_(DOUBLE) { store(value); }
    Variant(long double value) : type_(LONG_DOUBLE) { store(static_cast<double>(value)); }
    Variant(const char* text) : type_(NARROW_CHARS) { store(text); }
    Variant(const char16_t* text) : type_(WIDE_CHARS) { store(text); }
    Variant(std::string text) : type_(NARROW_TEXT), narrowText_(std::move(text)) {}
    Variant(std::u16string text) : type_(WIDE_TEXT), wideText_(std::move(text)) {}
    Variant(std::string_view text) : type_(NARROW_TEXT), narrowText_(text) {}
    Variant(std::u16string_view text) : type_(WIDE_TEXT), wideText_(text) {}
    // Registers the record on first use and keeps its id (defined with the
    // locale layer, base/locale/CoreLocaleHooks.cpp, which knows messages).
    Variant(const Message& message);
    Variant(const WideMessage& message);

    // A value of any type word (also one outside 0 to 21) from the raw bytes of
    // the value field; texts stay empty.
    static Variant withType(int32_t type, uint64_t value) {
        Variant variant;
        variant.type_ = static_cast<Type>(type);
        variant.value_ = value;
        return variant;
    }

    Type getType() const { return type_; }

    std::u16string toWideText() const;
    std::string toNarrowText() const;
    uint32_t toUInt32() const;
    double toDouble() const;

private:
    template <class T>
    void store(T value) {
        static_assert(sizeof(T) <= sizeof(value_));
        std::memcpy(&value_, &value, sizeof(T));
    }
    // Reads exactly the width of T from the low bytes of the value field.
    template <class T>
    T load() const {
        T value;
        std::memcpy(&value, &value_, sizeof(T));
        return value;
    }
    // The kind, with any type word outside 0 to 21 read as EMPTY.
    Type kind() const { return type_ >= EMPTY && type_ <= MESSAGE ? type_ : EMPTY; }

    Type type_ = EMPTY;
    std::string narrowText_;
    std::u16string wideText_;
    uint64_t value_ = 0;
};
