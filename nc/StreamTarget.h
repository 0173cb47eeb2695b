#pragma once
// The next stage of a forwarding filter, for the filters' own use.

// Throws NullPointerException (without a message) for a filter that has no next
// stage, after offering an attached debugger a break.
[[noreturn]] void throwMissingNextStream();

template <class Stream>
Stream& requireNextStream(Stream* next) {
    if (next == nullptr)
        throwMissingNextStream();
    return *next;
}
