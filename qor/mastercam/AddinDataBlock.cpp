/*
 * Keeps one continuous byte block inside an operation record by spreading it over several separate
 * add-in ranges. Each layout is a table of pieces, and the table's order is the order of the bytes
 * in the block. Reading joins the pieces, and writing, which uses the current layout only, splits
 * the block again. loadMetaBlock probes for the legacy tag in the current and then the older
 * layouts before it treats the content as a stream; saveMetaBlock writes a stream and then clears
 * the old legacy range.
 */
#include "qor/mastercam/AddinDataBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FormatPrintf.h"
#include "standins/mastercam/Records.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/Operation.h"

namespace mastercam {

namespace {

struct Piece {
    size_t offset;
    size_t length;
};

// The order is part of the stored format: rearranging pieces would scramble blocks already saved.
// Blocks of up to 3000 bytes lie entirely in the first piece.
constexpr std::array<Piece, 7> kCurrent = {
    {{7180, 3000}, {6224, 470}, {6736, 147}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}}};
constexpr std::array<Piece, 6> kPrevious = {
    {{6224, 470}, {6736, 147}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}}};
// The piece at 3160 comes in after 470 + 147 = 617 bytes, so from byte 617 on this layout and the
// previous one read different places.
constexpr std::array<Piece, 7> kLegacy1 = {
    {{6224, 470}, {6736, 147}, {3160, 96}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}}};
constexpr std::array<Piece, 9> kLegacy2 = {{{6224, 470},
                                            {6736, 147},
                                            {3864, 128},
                                            {3160, 96},
                                            {2952, 168},
                                            {2880, 40},
                                            {2816, 64},
                                            {2152, 6},
                                            {1976, 128}}};

// The legacy piece that only layouts 2 and 3 use.
constexpr Piece kLegacyArea = {3160, 96};

constexpr size_t total(std::span<const Piece> pieces) {
    size_t sum = 0;
    for (const Piece& piece : pieces) {
        sum += piece.length;
    }
    return sum;
}
// Ties the public size limits to the tables: the current pieces add up to 3000 + 470 + 147 + 168 +
// 40 + 64 + 6 = 3895. Changing a piece without its limit stops the build.
static_assert(total(kCurrent) == kMetaMaximumCurrent && total(kPrevious) == kMetaMaximumPrevious);
static_assert(total(kLegacy1) == kMetaMaximumLegacy1 && total(kLegacy2) == kMetaMaximumLegacy2);

// Each piece must be one of the record's add-in ranges.
static_assert(offsetof(operation, addin_7180) == 7180 && sizeof(operation::addin_7180) == 3000);
// The copying works on raw offsets, so a moved or resized field has to fail here, or neighbouring
// data of the record would be read and overwritten.
static_assert(offsetof(operation, addin_6224) == 6224 && sizeof(operation::addin_6224) == 470);
static_assert(offsetof(operation, addin_6736) == 6736 && sizeof(operation::addin_6736) == 147);
static_assert(offsetof(operation, addin_2952) == 2952 && sizeof(operation::addin_2952) == 168);
static_assert(offsetof(operation, addin_2880) == 2880 && sizeof(operation::addin_2880) == 40);
static_assert(offsetof(operation, addin_2816) == 2816 && sizeof(operation::addin_2816) == 64);
static_assert(offsetof(operation, addin_2152) == 2152 && sizeof(operation::addin_2152) == 6);
static_assert(offsetof(operation, addin_3160) == 3160 && sizeof(operation::addin_3160) == 96);
static_assert(offsetof(operation, addin_3864) == 3864 && sizeof(operation::addin_3864) == 128);
static_assert(offsetof(operation, addin_1976) == 1976 && sizeof(operation::addin_1976) == 128);

// Copies the first size bytes of the joined pieces; a request for more than the layout holds is
// refused and leaves the buffer untouched. For 1090 bytes of kLegacy2, the first six pieces give
// 1049, the piece at 2816 adds 41 of its 64, and the last two are not reached.
bool gather(std::span<const Piece> pieces, const operation* record, void* buffer, size_t size) {
    if (record == nullptr || buffer == nullptr || size > total(pieces)) {
        return false;
    }
    const auto* from = reinterpret_cast<const uint8_t*>(record);
    auto* to = static_cast<uint8_t*>(buffer);
    for (const Piece& piece : pieces) {
        if (size == 0) {
            break;
        }
        const size_t count = std::min(size, piece.length);
        std::memcpy(to, from + piece.offset, count);
        to += count;
        size -= count;
    }
    return true;
}

void traceRead(const char* name, size_t size, size_t maximum) {
    traceLog(TRACE_KERNEL, "%s\n", name);
    traceLog(TRACE_KERNEL, "size         : %d\n", static_cast<int>(size));
    traceLog(TRACE_KERNEL, "MAXIMUM_SIZE : %d\n", static_cast<int>(maximum));
}

bool hasLegacyTag(const std::vector<uint8_t>& bytes) {
    // The length is tested first so that memcmp cannot read past the end of a short vector.
    return bytes.size() >= sizeof kLegacyTag && std::memcmp(bytes.data(), kLegacyTag, sizeof kLegacyTag) == 0;
}

// What the loader reads first: enough for the legacy record's header.
constexpr size_t kLegacyProbeSize = 1090;

}  // namespace

bool getMetaInformation(const operation* record, void* buffer, size_t size) {
    traceRead("getMetaInformation", size, kMetaMaximumCurrent);
    return gather(kCurrent, record, buffer, size);
}

bool getMetaInformationPrevious(const operation* record, void* buffer, size_t size) {
    // Traces under the same name as the current layout; only the MAXIMUM_SIZE line tells the two
    // apart.
    traceRead("getMetaInformation", size, kMetaMaximumPrevious);
    return gather(kPrevious, record, buffer, size);
}

bool getMetaInformationLegacy1(const operation* record, void* buffer, size_t size) {
    traceRead("getMetaInformationLegacy1", size, kMetaMaximumLegacy1);
    return gather(kLegacy1, record, buffer, size);
}

bool getMetaInformationLegacy2(const operation* record, void* buffer, size_t size) {
    return gather(kLegacy2, record, buffer, size);
}

bool setMetaInformation(operation* record, const void* data, size_t size) {
    // All checks come before the first write, so a refused block leaves the record as it was.
    if (record == nullptr || data == nullptr || size > kMetaMaximumCurrent) {
        return false;
    }
    auto* to = reinterpret_cast<uint8_t*>(record);
    const auto* from = static_cast<const uint8_t*>(data);
    // Clearing every piece first keeps the tail of a longer earlier block from surviving behind a
    // shorter new one.
    for (const Piece& piece : kCurrent) {
        std::memset(to + piece.offset, 0, piece.length);
    }
    for (const Piece& piece : kCurrent) {
        // Once the data runs out, count is 0 for the remaining pieces and they stay zeroed. A
        // block of 3100 bytes puts 3000 at 7180 and 100 at 6224.
        const size_t count = std::min(size, piece.length);
        std::memcpy(to + piece.offset, from, count);
        from += count;
        size -= count;
    }
    return true;
}

bool Operation::readMetaInformation(void* buffer, size_t size, int layout) const {
    if (record_ == nullptr) {
        return false;
    }
    switch (layout) {
        case META_LAYOUT_PREVIOUS:
            return getMetaInformationPrevious(record_, buffer, size);
        case META_LAYOUT_LEGACY1:
            return getMetaInformationLegacy1(record_, buffer, size);
        case META_LAYOUT_LEGACY2:
            return getMetaInformationLegacy2(record_, buffer, size);
        default:
            return getMetaInformation(record_, buffer, size);
    }
}

bool Operation::writeMetaInformation(const void* data, size_t size) {
    return record_ != nullptr && setMetaInformation(record_, data, size);
}

void Operation::clearLegacyArea() {
    if (record_ != nullptr) {
        // The range at 3160 is not in kCurrent, so setMetaInformation does not touch it and it
        // needs this separate call.
        std::memset(reinterpret_cast<uint8_t*>(record_) + kLegacyArea.offset, 0, kLegacyArea.length);
    }
}

MetaBlock loadMetaBlock(const Operation& operation) {
    MetaBlock block;
    std::vector<uint8_t> bytes(kLegacyProbeSize);
    // A failed first read returns the block as constructed, with no bytes.
    if (!operation.readMetaInformation(bytes.data(), bytes.size(), META_LAYOUT_CURRENT)) {
        return block;
    }
    if (hasLegacyTag(bytes)) {
        block.content = MetaContent::LEGACY_CURRENT;
        block.bytes = std::move(bytes);
        return block;
    }
    bool read = false;
    // Stops at the first layout that can supply 1090 bytes. The previous layout holds 895 and
    // legacy 1 holds 991, so both refuse, and legacy 2 with 1247 is the one that answers. That is
    // why a tag found afterwards is labelled LEGACY_LEGACY2.
    for (int layout = META_LAYOUT_PREVIOUS; layout <= META_LAYOUT_LEGACY2 && !read; ++layout) {
        read = operation.readMetaInformation(bytes.data(), bytes.size(), layout);
    }
    if (!read) {
        return block;
    }
    if (hasLegacyTag(bytes)) {
        block.content = MetaContent::LEGACY_LEGACY2;
        block.bytes = std::move(bytes);
        return block;
    }
    // The whole layout-0 block: a stream longer than its first piece reloads whole.
    block.bytes.assign(kMetaMaximumCurrent, 0);
    if (operation.readMetaInformation(block.bytes.data(), block.bytes.size(), META_LAYOUT_CURRENT)) {
        // Means only that neither probe found the tag; the bytes themselves are not examined, and
        // they include any zero padding up to 3895.
        block.content = MetaContent::STREAM;
    } else {
        block.bytes.clear();
    }
    return block;
}

void saveMetaBlock(Operation& operation, const std::vector<uint8_t>& stream) {
    if (operation.isEmpty()) {
        return;
    }
    // An empty stream still clears the block; the writer wants a buffer even then.
    const uint8_t none = 0;
    // Passes a pointer to one unused byte for an empty stream, because setMetaInformation refuses
    // null and data() of an empty vector may be null.
    if (!operation.writeMetaInformation(stream.empty() ? &none : stream.data(), stream.size())) {
        throwException(Exception(toWide(formatPrintf(
            "The operation's parameters take %d bytes; at most %d bytes can be stored in the operation.",
            static_cast<int>(stream.size()), static_cast<int>(kMetaMaximumCurrent)))));
    }
    // Reached only after a successful write, so a stream that is too long throws with the legacy
    // range still intact.
    operation.clearLegacyArea();
}

}  // namespace mastercam
