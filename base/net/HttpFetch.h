#pragma once
// Reads the body of an http or https address into memory. Certificates and host
// names are checked, every transfer has time-outs and a size cap, and a redirect
// may only lead to an address of the same scheme.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct HttpFetchLimits {
    int64_t connectTimeoutMilliseconds = 15000;
    int64_t totalTimeoutMilliseconds = 60000;
    size_t maximumBytes = 1 << 20;
    // A longer answer is cut at maximumBytes (its first bytes are the body)
    // instead of refused.
    bool cutAtMaximum = false;
};

// True when the address starts with "http:" or "https:" (any case).
bool isHttpURL(std::u16string_view url);

// Starts the transfer library once for the process (the first fetch does it
// too). A caller that fetches on a thread of its own starts it first on its
// own thread, so that the libraries under it register their end-of-process
// cleanup before whatever the caller registers after it. False when it
// cannot start.
bool startHttpFetching();

// Fetches `url` (UTF-16) with GET. True with the body when the server answered
// with a success status; false with a reason (the transfer error or the status)
// otherwise.
bool fetchHttp(std::u16string_view url, std::string& body, std::string& reason,
               const HttpFetchLimits& limits = HttpFetchLimits());
