/*
 * Implements copying, assignment and class naming for exceptions. A copy takes the message,
 * location, system error and its own duplicate of the trace, but never the cause. Class names come
 * from a process-wide table guarded by a mutex, so copies can share the pointer.
 */
#include "base/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

Exception::Exception() = default;

Exception::Exception(std::u16string message) : message_(std::move(message)) {}

Exception::Exception(const Exception& other)
    : className_(other.className_),
      location_(other.location_),
      message_(other.message_),
      systemError_(other.systemError_) {
    // The cause stays with the original; the trace is copied deeply.
    if (other.trace_) {
        trace_ = std::make_unique<Trace>();
        trace_->count = other.trace_->count;
        if (other.trace_->count != 0 && other.trace_->entries) {
            trace_->entries = std::make_unique<TraceEntry[]>(other.trace_->count);
            std::memcpy(trace_->entries.get(), other.trace_->entries.get(),
                        sizeof(TraceEntry) * other.trace_->count);
        } else {
            // A count without an array is reset to 0, so that a reader of the copy never walks
            // missing entries.
            trace_->count = 0;
        }
    }
}

Exception& Exception::operator=(const Exception& other) {
    if (this != &other) {
        // The message and trace are duplicated before any member changes, so a failed allocation
        // there leaves this object as it was.
        Exception copy(other);
        className_ = copy.className_;
        location_ = copy.location_;
        message_ = std::move(copy.message_);
        systemError_ = copy.systemError_;
        // The old cause belonged to the error being replaced, and the other object keeps its own.
        cause_.reset();
        trace_ = std::move(copy.trace_);
    }
    return *this;
}

Exception::~Exception() = default;

void Exception::setMessage(const std::u16string& message) {
    if (&message != &message_) {
        message_ = message;
    }
}

void Exception::recordClassName(const std::type_info& type) { className_ = internTypeName(type); }

const char* internTypeName(const std::type_info& type) {
    // Interned once per type and never freed, so the pointer outlives every exception.
    static std::mutex lock;
    static auto* names = new std::unordered_map<std::string, std::string*>();
    std::lock_guard<std::mutex> guard(lock);
    auto found = names->find(type.name());
    if (found != names->end()) {
        return found->second->c_str();
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    auto* name = new std::string(status == 0 && demangled ? demangled : type.name());
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failed call.
    std::free(demangled);
    names->emplace(type.name(), name);
    return name->c_str();
}
