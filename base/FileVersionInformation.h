#pragma once
// The version strings a file carries: our binaries hold them in a version
// block written at build time. A file without one, a missing file or a damaged
// block gives empty texts; nothing is thrown.

#include <string>

struct FileVersionInformation {
    std::u16string comments;
    std::u16string fileVersion;
    std::u16string fileDescription;
    std::u16string originalFilename;
    std::u16string internalName;
    std::u16string productName;
    std::u16string companyName;
    std::u16string legalCopyright;
    std::u16string legalTrademarks;
    std::u16string productVersion;

    bool operator==(const FileVersionInformation&) const = default;
};

// The strings of the file's first translation.
FileVersionInformation getFileVersionInformation(const std::u16string& path);
