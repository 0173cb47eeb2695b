/*
 * Answers host name questions by asking the resolver first and the host entry look-up second.
 * Address 0 means failure throughout, and dotted turns it into an empty text, so the text
 * functions need no error path of their own.
 */
#include "base/HostNames.h"

#include "base/FormatPrintf.h"
#include "base/Module.h"
#include "base/SystemLibraries.h"
#include "platform/os/Sockets.h"
#include "platform/os/SystemModule.h"

namespace {

// One look-up, and one more when the resolver asks to try again.
uint32_t resolveTwice(const std::string& name, bool canonicalName, platform::ResolvedName& result) {
    // Only the try-again error earns a second call; its result is final, whatever it is.
    uint32_t error = platform::resolveName(name, canonicalName, result);
    if (error == platform::kWsaTryAgain) {
        error = platform::resolveName(name, canonicalName, result);
    }
    return error;
}

// The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
std::string dotted(uint32_t address) {
    if (address == 0) {
        return std::string();
    }
    return formatPrintf("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                        address & 0xFF);
}

}  // namespace

std::string getLocalHostName() {
    std::string name;
    return platform::getHostName(name) ? name : std::string();
}

uint32_t resolveHostAddress(const std::string& name) {
    platform::ResolvedName result;
    // A look-up that succeeds with an empty address list counts as a failure here, so the host
    // entry is still tried.
    if (resolveTwice(name, false, result) == 0 && !result.addresses.empty()) {
        return result.addresses.front();
    }
    platform::ResolvedName entry;
    if (platform::lookUpHostEntry(name, entry)) {
        return entry.addresses.front();
    }
    return 0;
}

std::string getLocalAddressText() { return dotted(resolveHostAddress(getLocalHostName())); }

std::u16string getDomainName() {
    // The function is fetched by name at run time; when it is absent the answer is the same empty
    // text as for a failed call.
    auto function = reinterpret_cast<platform::GetComputerNameExFunction>(
        getProcAddress(kernel32Module, "GetComputerNameExW"));
    std::u16string name;
    if (function == nullptr || !function(platform::kComputerNameDnsDomain, name)) {
        return std::u16string();
    }
    return name;
}

std::string getHostAddressText(const std::string& name) { return dotted(resolveHostAddress(name)); }

std::string getCanonicalHostName(const std::string& name) {
    platform::ResolvedName result;
    if (resolveTwice(name, true, result) == 0 &&
        (!result.addresses.empty() || !result.canonicalName.empty())) {
        // This may be empty: a result with addresses but no canonical name ends the search without
        // trying the reverse look-up.
        return result.canonicalName;
    }
    // The fallback goes from name to address and back: the name registered for the first address
    // is the answer, and both steps must succeed.
    platform::ResolvedName entry;
    std::string reverse;
    if (platform::lookUpHostEntry(name, entry) &&
        platform::lookUpAddressName(entry.addresses.front(), reverse)) {
        return reverse;
    }
    return std::string();
}

HostEntry resolveHost(const std::string& name) {
    HostEntry answer;
    platform::ResolvedName result;
    if (resolveTwice(name, true, result) == 0) {
        // Kept even when no address came with it. If the host entry look-up then fails too, the
        // caller gets this name with address 0.
        answer.name = result.canonicalName;
        if (!result.addresses.empty()) {
            answer.address = result.addresses.front();
            return answer;
        }
    }
    platform::ResolvedName entry;
    if (platform::lookUpHostEntry(name, entry)) {
        answer.name = entry.canonicalName;
        // Takes the last address of the entry, while resolveHostAddress takes the first, so the
        // two can differ for a host with several addresses.
        answer.address = entry.addresses.back();
    }
    return answer;
}

uint16_t getServicePort(const std::string& service) { return platform::lookUpServicePort(service); }
