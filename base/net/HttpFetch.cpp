/*
 * Fetches an address into a string through libcurl, with limits on time, size and redirects.
 * fetchHttp checks the scheme, makes sure the library is started, sets up one handle and runs the
 * transfer, during which libcurl hands each piece of the answer to collect. The two share a Sink,
 * whose tooLarge flag later tells a stop at the size cap from other failures. On failure the body
 * is empty and the reason is set.
 */
#include "base/net/HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "base/CodePage.h"
#include "base/TextEditing.h"

namespace {

bool initializeCurl() {
    static std::once_flag once;
    static bool ready = false;
    // Runs once per process and keeps its outcome, so a failed start is not tried again.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

struct Sink {
    std::string* body;
    size_t maximum;
    bool cut;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // With maximum 10, 8 bytes stored and 5 arriving, cut mode appends 2 and stops; otherwise none
    // of the 5 are stored. An answer of exactly the maximum passes. The stored size never exceeds
    // the maximum, so the subtraction below cannot wrap.
    if (sink.body->size() + bytes > sink.maximum) {
        if (sink.cut) {
            sink.body->append(data, sink.maximum - sink.body->size());
        }
        sink.tooLarge = true;
        return 0;  // stops the transfer
    }
    sink.body->append(data, bytes);
    return bytes;
}

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

bool startHttpFetching() { return initializeCurl(); }

bool isHttpURL(std::u16string_view url) {
    return startsWithIgnoreCase(url, u"http:") || startsWithIgnoreCase(url, u"https:");
}

bool fetchHttp(std::u16string_view url, std::string& body, std::string& reason,
               const HttpFetchLimits& limits) {
    body.clear();
    reason.clear();
    if (!isHttpURL(url)) {
        reason = "not an http or https address";
        return false;
    }
    if (!initializeCurl()) {
        reason = "the transfer library cannot start";
        return false;
    }
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        reason = "the transfer library cannot start";
        return false;
    }
    const std::string address = toUTF8(url);
    // A redirect stays within the scheme of the address: https never falls back to http.
    const char* scheme = startsWithIgnoreCase(url, u"https:") ? "https" : "http";
    // libcurl receives pointers to the sink and the error buffer, so both must outlive
    // curl_easy_perform.
    Sink sink{&body, limits.maximumBytes, limits.cutAtMaximum};
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, scheme);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMilliseconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMilliseconds));
    // Lets libcurl refuse an answer whose announced length is too large before reading it. Cut
    // mode must leave this off, or such an answer would fail instead of being shortened; collect
    // enforces the cap when no length is announced.
    if (!limits.cutAtMaximum) {
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumBytes));
    }
    // Time-outs must not use signals: the library leaves the process's signal handling alone.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Makes a status of 400 or above fail the transfer; without it the server's error page would
    // be returned as the body.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(handle);
    // Returning 0 from collect makes libcurl report a write error, which in cut mode is the
    // expected end of a shortened answer.
    if (result == CURLE_WRITE_ERROR && sink.cut && sink.tooLarge) {
        return true;
    }
    if (result != CURLE_OK) {
        if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            reason = "the answer is larger than " + std::to_string(limits.maximumBytes) + " bytes";
        } else {
            // The buffer starts zeroed, so a first character of 0 means libcurl left no detailed
            // message and the general text for the code is used.
            reason = error[0] != 0 ? error : curl_easy_strerror(result);
        }
        // Pieces received before the failure are dropped, so a caller never gets part of an answer
        // along with false.
        body.clear();
        return false;
    }
    return true;
}
