#pragma once
// Host names and IPv4 addresses of this computer and of others. Nothing here
// throws or keeps state; failures answer an empty text or address 0.

#include <cstdint>
#include <string>

struct HostEntry {
    std::string name;
    uint32_t address = 0;  // host byte order
};

// This computer's host name; empty when it cannot be read.
std::string getLocalHostName();
// The first IPv4 address of a host name; 0 when none is found.
uint32_t resolveHostAddress(const std::string& name);
// This computer's IPv4 address in dotted form; empty when its name does not resolve.
std::string getLocalAddressText();
// The DNS domain of this computer; empty when it belongs to none.
std::u16string getDomainName();

// The dotted address of a host name; empty when it does not resolve.
std::string getHostAddressText(const std::string& name);
std::string getCanonicalHostName(const std::string& name);
HostEntry resolveHost(const std::string& name);
// The port of a service name, host byte order; 0 when there is none.
uint16_t getServicePort(const std::string& service);
