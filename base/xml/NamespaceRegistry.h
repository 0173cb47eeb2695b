#pragma once
// The XML namespaces the system's documents use, and the namespaces document
// that lists them for "namespaces.xsl". Callers keep registrations and writing
// on one thread at a time.

#include <cstdint>
#include <map>
#include <string>

struct NamespaceEntry {
    std::u16string uri;
    int32_t number = 0;  // kept, never written
};

// Ordered by the UTF-16 code units of the URI.
using NamespaceRegistry = std::map<std::u16string, NamespaceEntry>;

// The registry of the process.
NamespaceRegistry& getNamespaceRegistry();

// Adds the URI unless it is there already (the first number stays).
void registerNamespace(NamespaceRegistry& registry, const std::u16string& uri, int32_t number);
// Writes the namespaces document; false on any failure.
bool writeNamespacesDocument(const NamespaceRegistry& registry, const std::u16string& path);
