/*
 * Reads small XML answers from a server or a local path and turns them into validated values. Both
 * public readers pass a content handler to fetchDocument, which sets up COM, the SAX reader and a
 * temporary online state, in that order, and answers false when any of them or the parse fails.
 * Values are taken from the handler only after a successful parse, so a half-read document does
 * not reach the caller.
 */
#include "base/net/UpdateCheck.h"

#include "base/CodePage.h"
#include "base/net/DateTimeContentHandler.h"
#include "base/net/HttpFetch.h"
#include "base/net/NetSettings.h"
#include "base/net/VersionContentHandler.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/Offline.h"

namespace {

// Switches an offline process to connected while it lives, and back afterwards.
class ConnectedScope {
public:
    ConnectedScope() {
        if (isInternetOffline()) {
            // Remembers whether the switch was taken, not just tried, so the destructor puts back
            // only a state this scope really changed.
            switched_ = setInternetOffline(false);
        }
    }
    ~ConnectedScope() {
        if (switched_) {
            setInternetOffline(true);
        }
    }
    ConnectedScope(const ConnectedScope&) = delete;
    ConnectedScope& operator=(const ConnectedScope&) = delete;

private:
    bool switched_ = false;
};

// An http or https address is fetched into memory and parsed there; anything
// else is left to the reader's own rules for paths and file URLs.
bool parseAddress(SAXReader& reader, const std::u16string& url) {
    if (!isHttpURL(url)) {
        return reader.parseURL(url);
    }
    std::string body;
    std::string reason;
    if (!fetchHttp(url, body, reason)) {
        // A failed fetch is reported as a parse exception, the same way as a reader failure, and
        // ends in fetchDocument's catch.
        DOM::SAXParseException failure;
        failure.setErrorCode(xmlsupport::toResultCode(XML_IO_LOAD_ERROR));
        failure.setReason(fromUTF8(reason));
        failure.setURL(url);
        throwException(failure);
    }
    return reader.parseFetched(body, url);
}

}  // namespace

bool isInternetOffline() {
    // Tests the one bit, since the state word can carry other flags beside it.
    return (platform::getInternetConnectedState() & platform::kInternetStateDisconnectedByUser) != 0;
}

bool setInternetOffline(bool offline) {
    if (offline) {
        return platform::setInternetConnectedState(platform::kInternetStateDisconnectedByUser,
                                                   platform::kInternetForceDisconnected);
    }
    return platform::setInternetConnectedState(platform::kInternetStateConnected, 0);
}

bool fetchDocument(const std::u16string& url, SAXContentHandler& handler) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return false;
    }
    SAXReader reader;
    if (!reader.create()) {
        return false;
    }
    // Declared last, so it is destroyed first: the offline choice is back before the reader and
    // then COM go away, on every return path.
    ConnectedScope connected;
    try {
        reader.setContentHandler(handler);
        return parseAddress(reader, url);
    } catch (...) {
        return false;
    }
}

Validified<VersionRecord> fetchVersionDocument(const std::u16string& url) {
    VersionContentHandler handler;
    if (!fetchDocument(url, handler)) {
        return {};
    }
    VersionRecord record;
    record.major = handler.getMajor();
    record.minor = handler.getMinor();
    record.micro = handler.getMicro();
    record.build = handler.getBuild();
    record.releaseDate = handler.getReleaseDate();
    return record;
}

Validified<DateTime> fetchServerDateTime(const std::u16string& query) {
    DateTimeContentHandler handler(getDateTimeAnswerCode());
    // The query text is appended unchanged, so the caller supplies it already in URL form.
    if (!fetchDocument(getUpdateServerAddress() + u"/datetime.php?" + query, handler)) {
        return {};
    }
    return handler.getTime();
}
