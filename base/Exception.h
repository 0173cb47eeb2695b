#pragma once
// The exception tree of the library. Every failure that is not returned as a
// system error code is thrown as an Exception; handlers read its fields.
// Throw with throwException(e): the thrown copy records the name of its class.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

struct SourceLocation {
    const char16_t* file = nullptr;
    uint32_t line = 0;
    const char16_t* function = u"";
};

// The location of the line where it stands (file and line; no function name).
#define QOR_SOURCE_LOCATION() (SourceLocation{u"" __FILE__, static_cast<uint32_t>(__LINE__), u""})

class Exception {
public:
    Exception();
    explicit Exception(std::u16string message);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    virtual ~Exception();

    const std::u16string& getMessage() const { return message_; }
    void setMessage(const std::u16string& message);
    uint32_t getSystemError() const { return systemError_; }
    void setSystemError(uint32_t error) { systemError_ = error; }

    // Run-time name of the class that was thrown; null until thrown.
    const char* getClassName() const { return className_; }
    const SourceLocation& getLocation() const { return location_; }
    void setLocation(const SourceLocation& location) { location_ = location; }

    const Exception* getCause() const { return cause_.get(); }
    void setCause(std::unique_ptr<Exception> cause) { cause_ = std::move(cause); }
    std::unique_ptr<Exception> takeCause() { return std::move(cause_); }

    // Optional trace record: a count of 16-byte entries.
    struct TraceEntry {
        uint64_t words[2];
    };
    struct Trace {
        uint32_t count = 0;
        std::unique_ptr<TraceEntry[]> entries;
    };
    const Trace* getTrace() const { return trace_.get(); }
    void setTrace(std::unique_ptr<Trace> trace) { trace_ = std::move(trace); }

    // Records the run-time name of `type` as the class name (the throw copy).
    void recordClassName(const std::type_info& type);

private:
    const char* className_ = nullptr;
    SourceLocation location_;
    std::u16string message_;
    uint32_t systemError_ = 0;
    std::unique_ptr<Exception> cause_;
    std::unique_ptr<Trace> trace_;
};

// Demangled, interned name of a type; the text lives until the process ends.
const char* internTypeName(const std::type_info& type);

// Throws a copy of `exception` that carries the name of its static class.
template <class E>
[[noreturn]] void throwException(const E& exception) {
    E copy(exception);
    copy.recordClassName(typeid(E));
    throw copy;
}

// As throwException, and the thrown copy also records where it was thrown, so a
// failure report can say "Thrown at: file:line". New code throws with QOR_THROW.
template <class E>
[[noreturn]] void throwException(const E& exception, const SourceLocation& location) {
    E copy(exception);
    copy.recordClassName(typeid(E));
    copy.setLocation(location);
    throw copy;
}

// Throws a copy of the exception with its class name and this line's location.
#define QOR_THROW(exception) throwException((exception), QOR_SOURCE_LOCATION())

class MemoryException : public Exception {
public:
    explicit MemoryException(std::u16string message) : Exception(std::move(message)) {}

protected:
    MemoryException() = default;
};

class NullPointerException : public MemoryException {
public:
    NullPointerException() = default;
};

// A memory request that could not be met; carries the size that was asked for.
class OutOfMemoryException : public MemoryException {
public:
    explicit OutOfMemoryException(uint64_t requestSize) : requestSize(requestSize) {}

    uint64_t requestSize = 0;
};

class IOException : public Exception {
public:
    explicit IOException(std::u16string message) : Exception(std::move(message)) {}
    explicit IOException(uint32_t systemError) { setSystemError(systemError); }
    IOException(std::u16string message, uint32_t systemError) : Exception(std::move(message)) {
        setSystemError(systemError);
    }

protected:
    IOException() = default;
};

class EndOfStreamException : public IOException {
public:
    EndOfStreamException() = default;
};

class InterruptedIOException : public IOException {
public:
    InterruptedIOException() = default;
};

class IOTimedOutException : public IOException {
public:
    IOTimedOutException() = default;
    explicit IOTimedOutException(std::u16string message) : IOException(std::move(message)) {}
};

class RuntimeException : public Exception {
public:
    RuntimeException() = default;
    explicit RuntimeException(std::u16string message) : Exception(std::move(message)) {}
    // Takes over the message and the cause of another exception.
    explicit RuntimeException(Exception& other) : Exception(other.getMessage()) {
        setCause(other.takeCause());
    }
};

class ParseException : public Exception {
public:
    ParseException() = default;
    explicit ParseException(int32_t lineNumber) : line(lineNumber) {}

    int32_t errorCode = 0;
    std::u16string sourceText;
    int32_t line = 0;
    int32_t column = 0;
    std::u16string reason;
    std::u16string url;
};

class NotSupportedException : public Exception {
public:
    NotSupportedException() = default;
};

class NativeException : public Exception {
public:
    NativeException() = default;

    uint64_t reserved = 0;
    uint64_t address = 0;
    uint64_t dataAddress = 0;
};
