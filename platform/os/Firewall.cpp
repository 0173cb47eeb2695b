/*
 * Reads the firewall list into a profile, hands that profile out and writes it back.
 * openFirewallProfile asks the installed source or, without one, parses the machine's file; the
 * path is kept in the profile so that saveFirewallProfile can format it and replace the same file.
 * Profiles hold UTF-16 and the file holds UTF-8, so texts are converted both ways. The format has
 * no escaping: a text has to pass isFirewallListField before it goes into a profile that will be
 * saved.
 */
#include "platform/os/Firewall.h"

#include <unicode/ustring.h>

#include <charconv>

#include "platform/os/FileSystem.h"
#include "platform/os/RegistryStore.h"
#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// The lock is needed because a std::function must not be copied on one thread while another
// assigns it.
struct Source {
    std::mutex lock;
    FirewallProfileSource source;
};

Source& source() {
    static Source* instance = new Source();
    return *instance;
}

// Null covers both an unreadable and a damaged file. The path is set only after a successful
// parse, so a half-read profile never leaves here.
std::shared_ptr<FirewallProfile> readMachineList() {
    const std::string path = getFirewallListPath();
    std::string text;
    if (!readSmallFile(path, text)) {
        return nullptr;
    }
    auto profile = std::make_shared<FirewallProfile>();
    if (!parseFirewallList(text, *profile)) {
        return nullptr;
    }
    profile->file = path;
    return profile;
}

// UTF-8 of a field; false for text that is no valid UTF-16.
bool toUtf8(const std::u16string& text, std::string& out) {
    // ICU is called twice: first without a buffer to learn the length, then to convert. The first
    // call is expected to report an overflow; an unpaired surrogate gives a different failure and
    // ends here.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    out.assign(size_t(length), '\0');
    // Needs resetting, since ICU functions return at once when the status passed in already holds
    // a failure.
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, text.data(), int32_t(text.size()), &status);
    return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
}

// Mirrors toUtf8, with the length counted in UTF-16 units: a character outside the basic plane
// takes four bytes of input and two units of output.
bool fromUtf8(std::string_view text, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    out.assign(size_t(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), length, nullptr, text.data(), int32_t(text.size()), &status);
    return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
}

// Keeps empty fields: "a", TAB, TAB, "b" gives three, and even an empty line gives one, so
// fields[0] is always there. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // Without a further TAB the count is larger than what remains, and substr cuts it to the
        // end of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// The whole field must be the number and fit its type: "80x" stops early and is refused, and
// "70000" is out of range for a 16-bit port.
template <class Number>
bool readNumber(std::string_view text, Number& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool readFlag(std::string_view text, bool& value) {
    if (text != "0" && text != "1") {
        return false;
    }
    value = text == "1";
    return true;
}

// Appends a record only once all of its fields have been read. An unknown kind or a wrong field
// count is refused, so a stray TAB inside a name, making six fields of a port's five, marks the
// list as damaged.
bool readRecord(const std::vector<std::string_view>& fields, FirewallProfile& profile) {
    const std::string_view kind = fields[0];
    if (kind == "port" && fields.size() == 5) {
        FirewallPort port;
        if (!readNumber(fields[1], port.port) || !readNumber(fields[2], port.protocol) ||
            !readFlag(fields[3], port.enabled) || !fromUtf8(fields[4], port.name)) {
            return false;
        }
        profile.openPorts.push_back(std::move(port));
        return true;
    }
    if (kind == "application" && fields.size() == 4) {
        FirewallApplication application;
        if (!readFlag(fields[1], application.enabled) || !fromUtf8(fields[2], application.path) ||
            !fromUtf8(fields[3], application.name)) {
            return false;
        }
        profile.authorizedApplications.push_back(std::move(application));
        return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<FirewallProfile> openFirewallProfile() {
    FirewallProfileSource current;
    {
        // The source is copied here and called after the lock is released, so it may itself call
        // setFirewallProfileSource without a deadlock, and a slow file read holds up nobody.
        std::lock_guard<std::mutex> guard(source().lock);
        current = source().source;
    }
    return current ? current() : readMachineList();
}

void setFirewallProfileSource(FirewallProfileSource newSource) {
    std::lock_guard<std::mutex> guard(source().lock);
    source().source = std::move(newSource);
}

std::string getFirewallListPath() { return registry::machineSettingsFolder() + "/firewall.list"; }

// Appends to the profile's vectors, so it expects a fresh profile; after false the profile may be
// partly filled. A text without any record also fails, because the first line is required.
bool parseFirewallList(std::string_view text, FirewallProfile& profile) {
    bool first = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = splitFields(line);
        if (first) {
            if (fields.size() != 3 || fields[0] != "firewall" || !readFlag(fields[1], profile.enabled) ||
                !readNumber(fields[2], profile.type)) {
                return false;
            }
            first = false;
        } else if (!readRecord(fields, profile)) {
            return false;
        }
    }
    return !first;
}

// Ports are written before applications, each group in its vector's order, so a list that mixed
// the two kinds comes back grouped.
std::string formatFirewallList(const FirewallProfile& profile) {
    std::string text =
        "firewall\t" + std::string(profile.enabled ? "1" : "0") + "\t" + std::to_string(profile.type) + "\n";
    std::string field;
    for (const FirewallPort& port : profile.openPorts) {
        toUtf8(port.name, field);
        text += "port\t" + std::to_string(port.port) + "\t" + std::to_string(port.protocol) + "\t" +
                (port.enabled ? "1" : "0") + "\t" + field + "\n";
    }
    for (const FirewallApplication& application : profile.authorizedApplications) {
        text += "application\t" + std::string(application.enabled ? "1" : "0") + "\t";
        toUtf8(application.path, field);
        text += field + "\t";
        toUtf8(application.name, field);
        text += field + "\n";
    }
    return text;
}

// A TAB would split the field and a line feed would end the record. The conversion is run only for
// its verdict, to refuse text that is no valid UTF-16.
bool isFirewallListField(const std::u16string& text) {
    std::string ignored;
    return text.find_first_of(u"\t\r\n") == std::u16string::npos && toUtf8(text, ignored);
}

uint32_t saveFirewallProfile(const FirewallProfile& profile) {
    if (profile.file.empty()) {
        return 0;
    }
    return replaceFile(profile.file, formatFirewallList(profile), 0644);
}

}  // namespace platform
