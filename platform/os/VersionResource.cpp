/*
 * Extracts a version block from a file or from memory and looks up values in it by key path. Both
 * kinds of input sit behind ByteSource, and findBlock tries the ELF section first, then a bare
 * block. queryVersionValue then walks the block's nodes from the root, with readNode holding each
 * node inside its parent's bounds. Failure shows as an empty vector or an empty optional, without
 * a reason.
 */
#include "platform/os/VersionResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The array includes its terminating zero, 13 bytes in all, so comparing the full size matches the
// whole name and not just a prefix.
constexpr char kSectionName[] = ".qor_version";
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";

// Bytes of a file by offset; every read either fills the whole request or fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    virtual bool read(uint64_t offset, void* out, size_t count) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, void* out, size_t count) const override {
        // Written as a subtraction after the offset test so that a huge offset plus count cannot
        // wrap around and pass.
        if (offset > bytes_.size() || count > bytes_.size() - offset) {
            return false;
        }
        if (count != 0) {  // an empty block has no buffer at all
            std::memcpy(out, bytes_.data() + offset, count);
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
};

class FileSource : public ByteSource {
public:
    // The descriptor is borrowed: readVersionBlock opens and closes it, and it must stay open
    // while this source is read.
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t count) const override {
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        auto* to = static_cast<uint8_t*>(out);
        while (count > 0) {
            // pread may deliver less than asked, so the loop goes on from where it stopped. The
            // explicit offset leaves the descriptor's own position alone.
            ssize_t got = ::pread(fd_, to, count, off_t(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;  // an error, or the file shrank under us
            }
            to += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

// Assembles little-endian values byte by byte, so the data needs no alignment and the host's byte
// order does not matter.
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return uint32_t(get16(p)) | uint32_t(get16(p + 2)) << 16; }
uint64_t get64(const uint8_t* p) { return uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32; }

std::vector<uint8_t> readRange(const ByteSource& source, uint64_t offset, uint64_t count) {
    // Checked before the allocation, since the count comes from the file and could name an
    // enormous size.
    if (count > kMaxVersionBlockSize) {
        return {};
    }
    std::vector<uint8_t> bytes(count);
    if (!source.read(offset, bytes.data(), bytes.size())) {
        return {};
    }
    return bytes;
}

// A bare block: the root node's header and key at the start of the file.
std::vector<uint8_t> readBareBlock(const ByteSource& source) {
    uint8_t head[6 + sizeof kRootKey];
    if (!source.read(0, head, sizeof head)) {
        return {};
    }
    // std::size counts the terminator, so 16 units are compared and a longer key that merely
    // starts the same is refused.
    for (size_t i = 0; i < std::size(kRootKey); ++i) {
        if (get16(head + 6 + 2 * i) != kRootKey[i]) {
            return {};
        }
    }
    uint64_t length = get16(head);
    // A length beyond the file is cut to the file's size. The root's length field then exceeds the
    // block, and readNode refuses it.
    return readRange(source, 0, length < source.size() ? length : source.size());
}

// The ".qor_version" section of a 64-bit little-endian ELF file.
std::vector<uint8_t> readElfSection(const ByteSource& source) {
    uint8_t header[64];
    if (!source.read(0, header, sizeof header) ||
        std::memcmp(header,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        header[4] != 2 /* 64-bit */ || header[5] != 1 /* little-endian */) {
        return {};
    }
    uint64_t tableOffset = get64(header + 0x28);
    uint64_t entrySize = get16(header + 0x3A);
    uint64_t count = get16(header + 0x3C);
    uint64_t namesIndex = get16(header + 0x3E);
    // Entries are read as 64 bytes, so smaller ones are refused. The index test also rules out a
    // table with no entries.
    if (tableOffset == 0 || entrySize < 64 || namesIndex >= count) {
        return {};
    }
    auto sectionHeader = [&](uint64_t index, uint8_t(&entry)[64]) {
        return source.read(tableOffset + index * entrySize, entry, sizeof entry);
    };
    // Count and entry size are 16-bit values, so their product cannot overflow. With the whole
    // table inside the file, the offset sums in sectionHeader cannot wrap either.
    if (tableOffset > source.size() || count * entrySize > source.size() - tableOffset) {
        return {};
    }
    uint8_t names[64];
    if (!sectionHeader(namesIndex, names)) {
        return {};
    }
    // The names section's own header tells where the name strings lie and how long they are;
    // section entries refer to names by offset into it.
    uint64_t namesOffset = get64(names + 0x18);
    uint64_t namesSize = get64(names + 0x20);
    for (uint64_t index = 0; index < count; ++index) {
        uint8_t entry[64];
        if (!sectionHeader(index, entry)) {
            return {};
        }
        uint64_t name = get32(entry);
        uint32_t type = get32(entry + 4);
        // The name must have room for all 13 compared bytes: at offset 90 of a 100-byte table only
        // 10 are left, so the entry is skipped.
        if (type != 1 /* program data */ || name >= namesSize || sizeof kSectionName > namesSize - name) {
            continue;
        }
        char found[sizeof kSectionName];
        if (!source.read(namesOffset + name, found, sizeof found) ||
            std::memcmp(found, kSectionName, sizeof found) != 0) {
            continue;
        }
        // The first section with the name decides; later ones are not looked at.
        return readRange(source, get64(entry + 0x18), get64(entry + 0x20));
    }
    return {};
}

std::vector<uint8_t> findBlock(const ByteSource& source) {
    std::vector<uint8_t> block = readElfSection(source);
    // An ELF file without a usable section also comes here, and then fails on the root key unless
    // it matches by content.
    if (block.empty()) {
        block = readBareBlock(source);
    }
    return block;
}

// One node of a block, as offsets into it.
struct Node {
    // Offsets count from the start of the block, not of the node, because alignment is relative to
    // the block.
    size_t end = 0;
    size_t keyStart = 0;
    size_t keyLength = 0;  // in UTF-16 units
    size_t valueStart = 0;
    size_t valueEnd = 0;
    // May lie past `end` when the value ends unaligned; loops over children test against `end` and
    // then find none.
    size_t childrenStart = 0;
};

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
size_t align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// Reads the node at `at`, which must end by `limit`.
bool readNode(std::span<const uint8_t> block, size_t at, size_t limit, Node& node) {
    // The first test keeps the subtraction in the second from wrapping.
    if (at > limit || limit - at < 6) {
        return false;
    }
    const uint8_t* p = block.data();
    size_t length = get16(p + at);
    size_t valueLength = get16(p + at + 2);
    uint16_t type = get16(p + at + 4);
    // The 6 header bytes count towards the length. This minimum also makes a walk over siblings
    // move forward at each step.
    if (length < 6 || length > limit - at) {
        return false;
    }
    node.end = at + length;
    node.keyStart = at + 6;
    size_t keyEnd = node.keyStart;
    while (true) {
        // keyEnd starts at or before the end and moves by 2 only when 2 bytes are left, so this
        // difference does not wrap.
        if (node.end - keyEnd < 2) {
            return false;  // no terminator inside the node
        }
        if (get16(p + keyEnd) == 0) {
            break;
        }
        keyEnd += 2;
    }
    node.keyLength = (keyEnd - node.keyStart) / 2;
    // For a root at 0 with a 15-unit key, the key ends at 36, its terminator at 38, and the value
    // starts at 40. A node that stops right after its key would start its value past its end,
    // hence the clamp below.
    size_t valueStart = align4(keyEnd + 2);
    node.valueStart = valueStart < node.end ? valueStart : node.end;
    size_t available = node.end - node.valueStart;
    if (type == 1) {
        // Texts count characters; a count running past the node is cut at its end.
        size_t bytes = valueLength * 2;
        node.valueEnd = node.valueStart + (bytes < available ? bytes : available);
    } else {
        // Binary values count bytes, and one that claims more than the node holds is refused
        // rather than cut.
        if (valueLength > available) {
            return false;
        }
        node.valueEnd = node.valueStart + valueLength;
    }
    node.childrenStart = align4(node.valueEnd);
    return true;
}

char16_t lowerASCII(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Relies on readNode having accepted the node: the key's bytes are then known to lie inside the
// block.
bool keyEquals(std::span<const uint8_t> block, const Node& node, std::u16string_view key) {
    if (node.keyLength != key.size()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        if (lowerASCII(char16_t(get16(block.data() + node.keyStart + 2 * i))) != lowerASCII(key[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> readVersionBlock(const std::string& path) {
    // Non-blocking, so that a FIFO in place of a file cannot hold the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    std::vector<uint8_t> block;
    struct stat info {};
    // Directories, FIFOs and devices are turned away here. The size taken now bounds the later
    // reads; a file that shrinks afterwards makes them fail.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        block = findBlock(FileSource(fd, uint64_t(info.st_size)));
    }
    ::close(fd);
    return block;
}

std::vector<uint8_t> findVersionBlock(std::span<const uint8_t> file) { return findBlock(MemorySource(file)); }

std::optional<std::span<const uint8_t>> queryVersionValue(std::span<const uint8_t> block,
                                                          std::u16string_view path) {
    Node node;
    // The root is checked by name too, so a block with another root key answers nothing even for
    // an empty path.
    if (!readNode(block, 0, block.size(), node) || !keyEquals(block, node, kRootKey)) {
        return std::nullopt;
    }
    while (!path.empty()) {
        size_t separator = path.find(u'\\');
        std::u16string_view key = path.substr(0, separator);
        path = separator == std::u16string_view::npos ? std::u16string_view() : path.substr(separator + 1);
        // Leading or doubled separators give empty keys, which are skipped. The path "\" has
        // nothing else, so the root's own value is answered.
        if (key.empty()) {
            continue;
        }
        bool found = false;
        Node child;
        // Siblings follow each other on 4-byte boundaries, so the next one is found from the end
        // of the last.
        for (size_t at = node.childrenStart; at < node.end; at = align4(child.end)) {
            if (!readNode(block, at, node.end, child)) {
                // A damaged child ends the search, because without its length the next sibling
                // cannot be located.
                break;
            }
            if (keyEquals(block, child, key)) {
                found = true;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
        node = child;
    }
    // The span points into the caller's block and is valid only as long as that memory is.
    return block.subspan(node.valueStart, node.valueEnd - node.valueStart);
}

std::u16string versionText(std::span<const uint8_t> value) {
    std::u16string text;
    // An odd byte at the end is ignored: 5 bytes give at most 2 units.
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
        char16_t c = char16_t(get16(value.data() + i));
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace platform
