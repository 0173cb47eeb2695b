#pragma once
// The update check's reading of the version answer and of the date-time answer,
// and the process-wide choice to work offline, which a fetch lifts for its own
// duration and puts back afterwards.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/Validified.h"
#include "base/xml/SAXContentHandler.h"

struct VersionRecord {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t micro = 0;
    uint32_t build = 0;
    // Midnight UTC of the release day; 0 when the answer gave no date.
    DateTime releaseDate;

    bool operator==(const VersionRecord&) const = default;
};

// True when the user has chosen to work offline.
bool isInternetOffline();
// Switches to offline or connected; true when the state was taken.
bool setInternetOffline(bool offline);

// Reads the document at an http or https address or a local path (or file URL)
// with the handler; false when it could not be read, was malformed or the handler
// stopped it. Throws nothing.
bool fetchDocument(const std::u16string& url, SAXContentHandler& handler);

// The latest version as the version document at the address gives it; invalid
// when no answer could be read.
Validified<VersionRecord> fetchVersionDocument(const std::u16string& url);

// The date and time the date-time service of the update server answers for the
// query text; invalid when no answer could be read or accepted.
Validified<DateTime> fetchServerDateTime(const std::u16string& query);
