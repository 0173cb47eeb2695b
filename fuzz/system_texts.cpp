// The /proc and /etc texts the system report reads: any text gives values or
// nothing without harm, and each value read is a fixpoint of its format:
// written back as its line (at the head of the text, which the readers look
// at first) it reads as the same value.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/os/MappedImages.h"
#include "platform/os/MemoryStatus.h"
#include "platform/os/Mounts.h"
#include "platform/os/Processor.h"
#include "platform/os/SystemInformation.h"

namespace {

// A mountinfo field: blanks, control characters and the backslash as \ooo.
std::string escaped(const std::string& field) {
    std::string out;
    // Taken as unsigned char because with a signed char bytes from 0x80 up would be negative, pass
    // the test for blanks and print as more than three octal digits.
    for (unsigned char c : field) {
        if (c <= ' ' || c == '\\' || c == 0x7F) {
            // Room for the backslash, three digits and the closing NUL: a blank (0x20) becomes
            // \040 and a backslash \134.
            char code[5];
            std::snprintf(code, sizeof code, "\\%03o", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Compares just the fields that the line rebuilt below takes from the mount.
bool sameMount(const platform::MountInfo& a, const platform::MountInfo& b) {
    return a.mountPoint == b.mountPoint && a.fileSystem == b.fileSystem && a.source == b.source &&
           a.major == b.major && a.minor == b.minor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));

    for (const char* key : {"PRETTY_NAME", "LANG"}) {
        const std::string value = platform::valueOfSetting(text, key);
        fuzz::check(value.find('\n') == std::string::npos, "a setting runs over its line");
        // The rebuilt line stands before the original text, so it must win over any later line
        // with the same key. An empty value is tried too, as LANG="", and must read as empty
        // again.
        fuzz::check(platform::valueOfSetting(std::string(key) + "=\"" + value + "\"\n" + text, key) == value,
                    "a setting written back reads otherwise");
    }

    for (const char* name : {"MemTotal", "MemAvailable", "VmSize"}) {
        uint64_t bytes = 0;
        if (platform::kilobytesIn(text, name, bytes)) {
            // Checked before the division below, which would otherwise drop a remainder: 16384
            // bytes are written as "16 kB" and must come back as 16384.
            fuzz::check(bytes % 1024 == 0, "a size in kB is no whole number of kB");
            uint64_t again = 0;
            const std::string line = std::string(name) + ":\t" + std::to_string(bytes / 1024) + " kB\n";
            fuzz::check(platform::kilobytesIn(line + text, name, again) && again == bytes,
                        "a size written back reads otherwise");
        }
    }

    for (const platform::MountInfo& mount : platform::parseMountInfo(text)) {
        // An empty name would leave a gap in the line built next and shift the source into its
        // place.
        fuzz::check(!mount.fileSystem.empty(), "a mount without its file system");
        // The ids, the root "/" and "rw" are fixed fillers, and the lone "-" marks where the file
        // system begins. A mount of /a b gives, for example, "1 2 8:1 / /a\040b rw - ext4
        // /dev/sda1".
        const std::string line = "1 2 " + std::to_string(mount.major) + ":" + std::to_string(mount.minor) +
                                 " / " + escaped(mount.mountPoint) + " rw - " + mount.fileSystem + " " +
                                 escaped(mount.source) + "\n";
        // Parsed without the original text behind it, so exactly one mount is expected.
        const std::vector<platform::MountInfo> again = platform::parseMountInfo(line);
        fuzz::check(again.size() == 1 && sameMount(again[0], mount), "a mount written back reads otherwise");
    }

    for (const platform::MappedFileRange& range : platform::parseMappedFiles(text)) {
        // A newline in the path would also split the line written back below.
        fuzz::check(!range.path.empty() && range.path[0] == '/' && range.path.find('\n') == std::string::npos,
                    "a mapping of no file path");
        // Two 64-bit numbers take at most 16 hex digits each; with the dash and the closing NUL
        // that is 34 bytes.
        char addresses[64];
        std::snprintf(addresses, sizeof addresses, "%" PRIx64 "-%" PRIx64, range.start, range.end);
        // Only the range and the path come from the mapping; the fields between are fixed. 0x1000
        // to 0x2000 of /a is written as "1000-2000 r-xp 00000000 08:01 7 /a".
        const std::vector<platform::MappedFileRange> again = platform::parseMappedFiles(
            std::string(addresses) + " r-xp 00000000 08:01 7 " + range.path + "\n");
        fuzz::check(again.size() == 1 && again[0].start == range.start && again[0].end == range.end &&
                        again[0].path == range.path,
                    "a mapping written back reads otherwise");
    }

    const uint32_t megahertz = platform::processorMegahertzIn(text);
    // Runs for whatever number the text gave, 0 included. The fraction is written as .000, so the
    // result does not depend on whether the reader rounds or cuts.
    fuzz::check(platform::processorMegahertzIn("cpu MHz\t\t: " + std::to_string(megahertz) + ".000\n" +
                                               text) == megahertz,
                "a clock rate written back reads otherwise");
    return 0;
}
