/*
 * Keeps the NCI of operations in memory as sections of packed records and presents them as if they
 * lay one after another in a single binary file. nci_manager starts, fills and closes a section,
 * bnci_write_to_disk appends to one, and CBnciReadWrite takes a copy of a section and unpacks its
 * records one at a time. The sections, their index and the file object live in one host area,
 * reached under a HostLock. A section does not store its own position: it is summed from the sizes
 * of the sections before it, so a section that grows or goes moves the later ones.
 */
#include "standins/mastercam/Nci.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/Regenerations.h"
#include "standins/mastercam/Symbols.h"

namespace mastercam {

namespace {

// The header exists only in the position arithmetic: `bytes` holds records alone.
constexpr int64_t SECTION_HEADER_SIZE = 28;
constexpr size_t LENGTH_SIZE = sizeof(uint16_t);

// One operation's records, each stored as a 16-bit length and the record's
// bytes up to its last non-zero byte.
struct NciSection {
    int32_t id = 0;
    std::vector<uint8_t> bytes;
    // Records in `bytes`, kept in step by append and clear and counted again on load, so an empty
    // section is known without walking the lengths.
    size_t count = 0;
    // Set by start and reset when the section is closed. While it is set, another start leaves the
    // records alone.
    bool inProcess = false;

    // A section without records still takes up its 28 header bytes in the file.
    int64_t fileSize() const { return SECTION_HEADER_SIZE + static_cast<int64_t>(bytes.size()); }

    // Appends `record` stamped with the operation `id` and position 0.
    void append(const nci_bin& record, int32_t stamp) {
        // The stamped head of the record, the rest read where it lies: a
        // record is some 6 KB, mostly the zeros of its other kinds' fields.
        constexpr size_t kHead = offsetof(nci_bin, section);
        // The stamps go into this copy, so the caller's record stays unchanged and its own
        // identifier and position are not what is stored.
        uint8_t head[kHead];
        std::memcpy(head, &record, kHead);
        // The true position depends on the sections in front, which may still change; the reader
        // works it out when it unpacks the record.
        const int64_t position = 0;
        std::memcpy(head + offsetof(nci_bin, op_idn), &stamp, sizeof stamp);
        std::memcpy(head + offsetof(nci_bin, position), &position, sizeof position);
        const auto* data = reinterpret_cast<const uint8_t*>(&record);
        size_t size = sizeof record;
        // Whole blocks of zeros first (a record's tail is mostly zeros:
        // compared a block at a time, not a word), then whole words, then
        // the bytes of the last word.
        static constexpr uint8_t kZeros[512] = {};
        // The bound keeps each compared block behind the head, because the head inside `record`
        // still holds the unstamped values. With a head under 192 bytes and byte 199 the last
        // non-zero one, 6,368 shrinks by twelve blocks to 224, then by three words to 200, where
        // the non-zero word stops it.
        while (size >= kHead + sizeof kZeros &&
               std::memcmp(data + size - sizeof kZeros, kZeros, sizeof kZeros) == 0) {
            size -= sizeof kZeros;
        }
        while (size >= kHead + sizeof(uint64_t)) {
            uint64_t word;
            // Copied rather than read through a pointer cast, as the word may lie at an unaligned
            // address.
            std::memcpy(&word, data + size - sizeof word, sizeof word);
            if (word != 0) {
                break;
            }
            size -= sizeof word;
        }
        while (size > kHead && data[size - 1] == 0) {
            --size;
        }
        // Nothing behind the head is set, so trimming goes on in the stamped copy, where a
        // non-zero identifier keeps its bytes. The size may reach 0, which is stored as a bare
        // length and reads back as a zeroed record.
        if (size == kHead) {
            while (size > 0 && head[size - 1] == 0) {
                --size;
            }
        }
        // Fits 16 bits, since a whole record is 6,368 bytes.
        auto length = static_cast<uint16_t>(size);
        const auto* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
        bytes.insert(bytes.end(), lengthBytes, lengthBytes + LENGTH_SIZE);
        // `size` may have ended inside the head, so no more than that much of it is written.
        bytes.insert(bytes.end(), head, head + std::min(size, kHead));
        if (size > kHead) {
            bytes.insert(bytes.end(), data + kHead, data + size);
        }
        ++count;
    }
    void clear() {
        bytes.clear();
        count = 0;
    }
};

// Where each record lies in `bytes`; false when the bytes are not a list of
// records.
bool recordOffsets(const std::vector<uint8_t>& bytes, std::vector<size_t>& offsets) {
    // Hops from length to length. Records of 40 and 100 bytes give the offsets 0 and 42, and the
    // walk must end exactly at 144. An offset names the length in front of a record, not its first
    // byte.
    offsets.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < LENGTH_SIZE) {
            return false;
        }
        uint16_t length = 0;
        std::memcpy(&length, bytes.data() + at, LENGTH_SIZE);
        // A length above the record's size would overrun the reader's buffer when it is unpacked.
        // The subtraction cannot wrap, as the check above made sure that the length itself is
        // there.
        if (length > sizeof(nci_bin) || bytes.size() - at - LENGTH_SIZE < length) {
            return false;
        }
        offsets.push_back(at);
        at += LENGTH_SIZE + length;
    }
    return true;
}

// Sections in file order, found by operation.
class NciArea final : public HostArea {
public:
    // Null stands for a host without an NCI file object; the sections are kept regardless.
    std::unique_ptr<SysFile> file = std::make_unique<SysFile>();
    std::vector<NciSection> sections;
    // Operation identifier to place in `sections`. Places shift when a section is erased, so the
    // index has to be rebuilt then.
    std::map<int32_t, size_t> index;

    // The pointer leads into the vector and holds only until a section is added or erased.
    NciSection* find(int32_t id) {
        auto found = index.find(id);
        return found != index.end() ? &sections[found->second] : nullptr;
    }
    NciSection& findOrAdd(int32_t id) {
        if (NciSection* section = find(id)) {
            return *section;
        }
        // The size before the push is the place the new section gets.
        index[id] = sections.size();
        sections.push_back(NciSection{id, {}, 0, false});
        return sections.back();
    }
    // Finds the section by address, so `section` must be an element of `sections`; for a copy the
    // sum would run to the end of the file. After sections with 100 and 50 bytes of records, the
    // third starts at 128 + 78 = 206.
    int64_t startOf(const NciSection& section) const {
        int64_t start = 0;
        for (const NciSection& other : sections) {
            if (&other == &section) {
                break;
            }
            start += other.fileSize();
        }
        return start;
    }
    // Stores every section's place in its operation's record.
    void placeSections(Host& host) const {
        // Keeps a running sum instead of calling startOf for each section. A section whose
        // operation is not in the list is skipped but still counted, as it takes up room in the
        // file. The end of one section equals the start of the next.
        int64_t start = 0;
        for (const NciSection& section : sections) {
            if (operation* live = host.area<OperationDatabase>().find(section.id)) {
                live->nci_start = clamped(start);
                live->nci_end = clamped(start + section.fileSize());
            }
            start += section.fileSize();
        }
    }

    // The packed bytes are saved as they are. The count is left out because load gets it back by
    // walking the records.
    void save(PartFileSection& out) const override {
        std::vector<PartFileSection> items;
        for (const NciSection& section : sections) {
            PartFileSection item(out.name(), {});
            item.put("operation", section.id);
            item.putBool("in_process", section.inProcess);
            item.putText("records", encodeBase64(section.bytes.data(), section.bytes.size()));
            items.push_back(std::move(item));
        }
        out.putObjects("sections", items);
    }

    void dropOperation(Host& host, int32_t id) override {
        auto found = index.find(id);
        if (found == index.end()) {
            return;
        }
        sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(found->second));
        // Sections behind the erased one moved down a place, so their old entries would lead to
        // the wrong section.
        index.clear();
        for (size_t i = 0; i < sections.size(); ++i) {
            index[sections[i].id] = i;
        }
        placeSections(host);  // the sections after it moved up in the file
    }

    void load(const PartFileSection& in, Host&) override {
        for (const PartFileSection& item : in.getObjects("sections")) {
            int64_t id = item.getInteger("operation");
            // The range is checked before the cast, which could otherwise turn a large number into
            // another operation's identifier.
            if (id < INT32_MIN || id > INT32_MAX || find(static_cast<int32_t>(id)) != nullptr) {
                item.fail("\"operation\" is out of range or has a section already");
            }
            NciSection& section = findOrAdd(static_cast<int32_t>(id));
            section.inProcess = item.getBool("in_process");
            std::vector<size_t> offsets;
            // The record list is checked here because the reader later copies by the stored
            // lengths without checking them again.
            if (!decodeBase64(item.getText("records"), section.bytes) ||
                !recordOffsets(section.bytes, offsets)) {
                item.fail("\"records\" is not a list of NCI records");
            }
            section.count = offsets.size();
        }
    }

private:
    // Positions are summed in 64 bits, while the place given to the operation has 32: anything
    // above 2,147,483,647 is held at that value.
    static int32_t clamped(int64_t position) {
        return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
    }
};

MCHOST_REGISTER_AREA(NciArea, "nci", 40)

int hostFseek(void* stream, long offset, int origin) {
    HostLock host;
    SysFile* file = host->area<NciArea>().file.get();
    // The null test is needed on its own: with the file object removed, a null stream would equal
    // `file`. Only origin 0, counting from the start of the file, is supported.
    if (stream == nullptr || stream != file || origin != 0 || offset < 0) {
        return -1;
    }
    file->SetPosition64(offset);
    return 0;
}

// The variable exists so that the registration runs during static initialisation.
const bool fseekRegistered =
    registerHostSymbol(u"msvcr100.dll", "fseek", [](Host&) { return reinterpret_cast<void*>(&hostFseek); });

// These actions report success and change nothing; a number that nci_manager does not know at all
// reports failure.
bool acceptedWithoutEffect(int16_t action) {
    return action == 2 || action == 10 || action == 11 || action == 12 || action == 17;
}

// A section not being written is emptied for a new NCI; one in process is
// being written already and stays as it is.
void start(NciSection& section) {
    if (!section.inProcess) {
        section.clear();
        section.inProcess = true;
    }
}

// Appends a copy of `record` stamped with the operation.
void appendRecord(NciSection& section, const nci_bin& record) { section.append(record, section.id); }

// Appends a record of `code` whose fields `fill` sets on a zeroed record.
template <typename Fill>
void appendNew(NciSection& section, int16_t code, Fill fill) {
    // The record is several kilobytes, so it is kept off the stack. Zeroing it lets append trim
    // whatever `fill` leaves unset at the end.
    auto record = std::make_unique<nci_bin>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(nci_bin));
    record->code = code;
    fill(*record);
    appendRecord(section, *record);
}

// A tool text record of `code` with `text` cut to the record's room at a
// character boundary; nothing for an empty text.
void appendToolText(NciSection& section, int16_t code, std::string text) {
    // One byte is held back so that the text in the zeroed record still ends in a zero.
    size_t cut = std::min(text.size(), sizeof(nci_bin::tool_text) - 1);
    // UTF-8 continuation bytes have the form 10xxxxxx. If the cut falls between C3 and A9, it sees
    // A9, whose top bits are 10, and steps back to C3, dropping the character whole. A text that
    // fits is not touched.
    while (cut > 0 && cut < text.size() && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a character
    }
    text.resize(cut);
    if (!text.empty()) {
        appendNew(section, code,
                  [&](nci_bin& record) { std::memcpy(record.tool_text, text.data(), text.size()); });
    }
}

// A C-hook operation's NCI opens with the tool block the host writes from the
// operation's record, as it does for its own operations: the tool's name and
// chuck, the tool itself, its lengths and holder when the record has them,
// and the tool change that begins the operation's motion.
void appendToolBlock(NciSection& section, const operation& op) {
    const tp_tool& tool = op.tool;
    appendToolText(section, NCI_TOOL_COMMENT, utf16ToUtf8(tool.name, std::size(tool.name)));
    // strnlen stops at the field's size, because a full field need not end in a zero.
    appendToolText(section, NCI_TOOL_CHUCK,
                   std::string(tool.chuck_text, strnlen(tool.chuck_text, sizeof tool.chuck_text)));
    appendNew(section, NCI_TOOL, [&](nci_bin& record) {
        nci_tool& out = record.tool;
        out.number = tool.tool_no;
        out.host_type = tool.type;
        out.diameter = tool.dia;
        out.corner_radius = tool.crad;
        out.taper = tool.taper_angle;
        out.diameter_offset = tool.dia_off;
        out.length_offset = tool.len_off;
        out.spindle_speed = tool.rpm;
        out.coolant = tool.coolant;
    });
    if (tool.layout == CLASSIC_LAYOUT_EXTENDED) {
        appendNew(section, NCI_TOOL_DIMENSIONS, [&](nci_bin& record) {
            // The values are stored by place without names, so their order is part of the record's
            // format.
            const double values[] = {tool.flute_len, tool.shoulder_len, tool.shaft_dia,
                                     tool.body_len,  tool.holder_dia,   tool.holder_len};
            std::memcpy(record.tool_dimensions.values, values, sizeof values);
        });
    }
    appendNew(section, NCI_TOOL_CHANGE, [&](nci_bin& record) {
        nci_tool_change& change = record.tool_change;
        change.program = op.program_number;
        change.sequence_start = op.seq_start;
        change.sequence_increment = op.seq_inc;
        change.tool_number = tool.tool_no;
        change.diameter_offset = tool.dia_off;
        change.length_offset = tool.len_off;
        change.spindle_speed = tool.rpm;
        change.feed = tool.feed;
        change.coolant = tool.coolant;
        std::memcpy(change.start_point, op.start_point, sizeof change.start_point);
    });
}

// Appends as appendRecord; answers the record's position in the file.
int64_t appendRecordAt(NciArea& nci, NciSection& section, const nci_bin& record) {
    // Must be taken before the append, which enlarges the section. In the first section with 42
    // bytes of records it is 28 + 42 = 70, the place of the new record's length; the reader
    // reports the same position.
    int64_t position = nci.startOf(section) + section.fileSize();
    appendRecord(section, record);
    return position;
}

}  // namespace

// The area keeps ownership. The pointer ends when setNciFile(false) destroys the object, and a
// later restore makes a new one.
SysFile* pNciBinFileClass() {
    HostLock host;
    return host->area<NciArea>().file.get();
}

void nci_manager(int32_t id, int16_t action, nci_bin* record, int64_t* position, bool* ok) {
    HostLock host;
    NciArea& nci = host->area<NciArea>();
    int16_t code = record != nullptr ? record->code : 0;
    host->logCall("nci_manager " + std::to_string(id) + " " + std::to_string(action) + " " +
                  std::to_string(code));
    bool done = false;
    // Stays empty unless a record is appended, which decides below whether the caller gets a
    // record's position or the file's.
    std::optional<int64_t> at;
    if (record != nullptr && nci.file && host->area<OperationDatabase>().find(id) != nullptr &&
        !host->shouldFail("nci_manager " + std::to_string(action))) {
        // Used by the close branch alone. The other branches may add a section, which can move the
        // vector and leave this pointer stale.
        NciSection* section = nci.find(id);
        // NCI_START with another record code matches no branch and ends as a failure.
        if (action == NCI_START && code == NCI_CLEAR) {
            NciSection& started = nci.findOrAdd(id);
            start(started);
            // A C-hook operation starting its NCI gets its tool block first;
            // a plain clear (the operation manager's) leaves the section empty.
            if (record->clear.kind == OP_TYPE_CHOOK && started.count == 0) {
                appendToolBlock(started, *host->area<OperationDatabase>().find(id));
            }
            done = true;
        } else if (action == NCI_APPEND || action == NCI_APPEND_MOVE) {
            at = appendRecordAt(nci, nci.findOrAdd(id), *record);
            done = true;
        } else if (action == NCI_CLOSE_SECTION) {
            if (code == NCI_CLOSE && section != nullptr && section->inProcess) {
                at = appendRecordAt(nci, *section, *record);
                section->inProcess = false;
                // Other sections are placed too, since this one's growth pushed back those behind
                // it. Appending alone does not update the operations' NCI start and end.
                nci.placeSections(*host);
                done = true;
            }
        } else if (action == NCI_REGENERATE) {
            requestRegeneration(*host, id);
            done = true;
        } else {
            done = acceptedWithoutEffect(action);
        }
    }
    if (position != nullptr && nci.file) {
        *position = at ? *at : nci.file->GetPosition64();
    }
    if (ok != nullptr) {
        *ok = done;
    }
}

void bnci_write_to_disk(SysFile* file, nci_bin* record, bool* ok) {
    static const std::string name = "bnci_write_to_disk";
    HostLock host;
    NciArea& nci = host->area<NciArea>();
    bool done = false;
    if (record != nullptr) {
        host->logCall(name + " " + std::to_string(record->op_idn) + " " + std::to_string(record->code));
        // A null `file` would match a removed file object, hence the separate test. The section is
        // added only after these checks, so a refused call leaves no empty section behind.
        if (file != nullptr && file == nci.file.get() &&
            host->area<OperationDatabase>().find(record->op_idn) != nullptr && !host->shouldFail(name)) {
            NciSection& section = nci.findOrAdd(record->op_idn);
            // The first write to a closed section empties it: ten old records become one new one,
            // and the next write makes two. The section then stays in process until nci_manager
            // closes it.
            if (!section.inProcess) {
                start(section);
            }
            appendRecord(section, *record);
            done = true;
        }
    }
    if (ok != nullptr) {
        *ok = done;
    }
}

int OperationInProcess(int32_t id, bool) {
    HostLock host;
    NciSection* section = host->area<NciArea>().find(id);
    return section != nullptr && section->inProcess ? 1 : 0;
}

int CBnciReadWrite::ReadSection(int32_t id, bool, int) {
    HostLock host;
    NciArea& nci = host->area<NciArea>();
    bytes_.clear();
    offsets_.clear();
    NciSection* section = nci.find(id);
    if (section == nullptr) {
        return 0;
    }
    // A copy, so records written later neither appear in nor disturb this reading. The start
    // position is likewise the one of this moment.
    bytes_ = section->bytes;
    recordOffsets(bytes_, offsets_);
    firstPosition_ = nci.startOf(*section) + SECTION_HEADER_SIZE;
    return static_cast<int>(offsets_.size());
}

const nci_bin* CBnciReadWrite::operator[](size_t index) {
    if (index >= offsets_.size()) {
        return nullptr;
    }
    size_t at = offsets_[index];
    uint16_t length = 0;
    std::memcpy(&length, bytes_.data() + at, LENGTH_SIZE);
    // One buffer serves every call, so leftovers of the previous record must go. The zeroing also
    // restores the trailing zeros that append cut off.
    std::memset(static_cast<void*>(&record_), 0, sizeof record_);
    std::memcpy(static_cast<void*>(&record_), bytes_.data() + at + LENGTH_SIZE, length);
    // The offset counts from the section's first record, so the section's place in the file is
    // added.
    record_.position = firstPosition_ + static_cast<int64_t>(at);
    return &record_;
}

namespace control {

std::vector<nci_bin> nciRecords(int32_t id) {
    CBnciReadWrite reader;
    int count = reader.ReadSection(id, true, 0);
    std::vector<nci_bin> records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Copied at once, because the next index overwrites the reader's only record. The index
        // stays below the count, so the pointer is not null.
        records.push_back(*reader[static_cast<size_t>(i)]);
    }
    return records;
}

size_t nciStoredBytes(int32_t id) {
    HostLock host;
    NciSection* section = host->area<NciArea>().find(id);
    return section != nullptr ? section->bytes.size() : 0;
}

std::vector<uint8_t> nciSectionRecords(int32_t id) {
    HostLock host;
    const NciSection* section = host->area<NciArea>().find(id);
    return section != nullptr ? section->bytes : std::vector<uint8_t>();
}

// Tells a started but empty section from none at all; nciStoredBytes answers 0 for both.
bool hasNciSection(int32_t id) {
    HostLock host;
    return host->area<NciArea>().find(id) != nullptr;
}

void setNciFile(bool exists) {
    HostLock host;
    // The sections are left alone either way. A restored object starts at position 0, while an
    // existing one keeps its position.
    auto& file = host->area<NciArea>().file;
    if (!exists) {
        file.reset();
    } else if (!file) {
        file = std::make_unique<SysFile>();
    }
}

}  // namespace control

}  // namespace mastercam
