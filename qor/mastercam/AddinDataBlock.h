#pragma once
// The add-in's data block inside a host operation record. The record has no
// field for a C-hook's own data, so the block is one byte sequence cut into
// pieces placed, in a fixed order, into byte ranges the host leaves alone for a
// C-hook operation. The ranges and their order are a stored format: part files
// of earlier versions used other layouts, which are read; only layout 0 is
// written. There is no length field: the content (the stream's sections, the
// legacy tag) tells where it ends, and bytes after it are zero.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mastercam {

struct operation;
class Operation;

enum MetaLayout : int {
    META_LAYOUT_CURRENT = 0,
    META_LAYOUT_PREVIOUS = 1,
    META_LAYOUT_LEGACY1 = 2,
    META_LAYOUT_LEGACY2 = 3,
};

// The largest block of each layout (the sum of its pieces).
inline constexpr size_t kMetaMaximumCurrent = 3895;
inline constexpr size_t kMetaMaximumPrevious = 895;
inline constexpr size_t kMetaMaximumLegacy1 = 991;
inline constexpr size_t kMetaMaximumLegacy2 = 1247;

// The legacy record of earlier versions begins with these 8 bytes.
inline constexpr char kLegacyTag[8] = {'V', 'A', 'R', 'N', 'O', 0, 0, 0};

// Copy `size` bytes of the block out of `record` in the layout's order. False
// (buffer untouched) for a missing record or buffer or a size beyond the
// layout's maximum; true without copying for size 0.
bool getMetaInformation(const operation* record, void* buffer, size_t size);
bool getMetaInformationPrevious(const operation* record, void* buffer, size_t size);
bool getMetaInformationLegacy1(const operation* record, void* buffer, size_t size);
bool getMetaInformationLegacy2(const operation* record, void* buffer, size_t size);

// Zeroes every piece of layout 0 and places `size` bytes into them. False, with
// the record unchanged, for a missing record or data or a size beyond 3,895.
bool setMetaInformation(operation* record, const void* data, size_t size);

// What an operation's data block holds, as the loader finds it.
enum class MetaContent {
    NONE,            // an empty handle: nothing to read
    STREAM,          // the current parameter stream (layout 0)
    LEGACY_CURRENT,  // a legacy record placed with layout 0
    LEGACY_LEGACY2,  // a legacy record placed with layout 3
};

struct MetaBlock {
    MetaContent content = MetaContent::NONE;
    // The legacy record's first 1,090 bytes, or the whole layout-0 block for a
    // stream (zero after the stream's end).
    std::vector<uint8_t> bytes;
};

// Finds what the operation's block holds: a legacy record in layout 0, then in
// layout 3 (layouts 1 and 2 are tried first but cannot hold 1,090 bytes), else
// the current stream.
MetaBlock loadMetaBlock(const Operation& operation);

// Stores the current parameter stream with layout 0 and clears the piece only
// the legacy layouts use. A stream too large for the block throws an Exception
// that says so, and the record keeps its old bytes.
void saveMetaBlock(Operation& operation, const std::vector<uint8_t>& stream);

}  // namespace mastercam
