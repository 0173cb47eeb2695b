/*
 * Holds a list of records per operation in memory, beside one file object that stores only a
 * position. nci_manager clears and extends the lists, ReadSection copies one out and works out the
 * record positions, and the control functions inspect or change the same state. That state is a
 * single NciArea found through the host, read and changed under a HostLock.
 */
#include "platform/mastercam/Nci.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/mastercam/Host.h"
#include "platform/mastercam/NciControl.h"
#include "platform/mastercam/OperationDatabase.h"
#include "platform/mastercam/Symbols.h"

namespace mastercam {

namespace {

// Sections by operation; records are kept without their zero tail.
class NciArea final : public HostArea {
public:
    // Present from the start. While setNciFile(false) has it removed, nci_manager refuses every
    // action.
    std::unique_ptr<SysFile> file = std::make_unique<SysFile>();
    std::map<int32_t, std::vector<std::vector<uint8_t>>> sections;

    // Both do nothing, so this area neither writes its sections to a part file nor takes them from
    // one.
    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
};

MCHOST_REGISTER_AREA(NciArea, "nci", 40)

std::vector<uint8_t> trimmed(const nci_bin& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    size_t size = sizeof record;
    // Only the tail is cut; zeros before the last nonzero byte stay. Bytes 5 0 7 0 0 are kept as 5
    // 0 7, and an all-zero record becomes an empty vector.
    while (size > 0 && bytes[size - 1] == 0) {
        --size;
    }
    return std::vector<uint8_t>(bytes, bytes + size);
}

nci_bin expanded(const std::vector<uint8_t>& bytes) {
    nci_bin record;
    // Supplies the zero tail that trimmed cut off. The copy below fits because trimmed never keeps
    // more than sizeof(nci_bin) bytes.
    std::memset(&record, 0, sizeof record);
    if (!bytes.empty()) {
        std::memcpy(&record, bytes.data(), bytes.size());
    }
    return record;
}

int hostFseek(void* stream, long offset, int origin) {
    HostLock host;
    SysFile* file = host->area<NciArea>().file.get();
    // The null test is needed on its own: with the file object removed, `file` is null too and a
    // null stream would match it. Only offsets from the start (origin 0) are taken.
    if (stream == nullptr || stream != file || origin != 0 || offset < 0) {
        return -1;
    }
    file->SetPosition64(offset);
    return 0;
}

const bool fseekRegistered =
    registerHostSymbol(u"msvcr100.dll", "fseek", [](Host&) { return reinterpret_cast<void*>(&hostFseek); });

bool acceptedWithoutEffect(int16_t action) {
    return action == 2 || action == 10 || action == 11 || action == 12 || action == 17;
}

}  // namespace

SysFile* pNciBinFileClass() {
    HostLock host;
    return host->area<NciArea>().file.get();
}

void nci_manager(int32_t id, int16_t action, nci_bin* record, int64_t* position, bool* ok) {
    HostLock host;
    NciArea& nci = host->area<NciArea>();
    int16_t code = record != nullptr ? record->code : 0;
    // Logged before the checks, so refused calls appear too; a null record is logged with code 0.
    host->logCall("nci_manager " + std::to_string(id) + " " + std::to_string(action) + " " +
                  std::to_string(code));
    bool done = false;
    // shouldFail comes last, so a call already refused for its record, file or operation does not
    // reach it.
    if (record != nullptr && nci.file && host->area<OperationDatabase>().find(id) != nullptr &&
        !host->shouldFail("nci_manager " + std::to_string(action))) {
        if (action == NCI_START && code == NCI_CLEAR) {
            // operator[] creates a missing section, so clearing a new operation leaves an empty
            // one: hasNciSection then answers true while ReadSection answers 0.
            nci.sections[id].clear();
            done = true;
        } else if (action == NCI_APPEND) {
            nci_bin copy = *record;
            // The id passed in replaces the one in the record, and the position is zeroed because
            // ReadSection computes it. The caller's record stays unchanged.
            copy.op_idn = id;
            copy.position = 0;
            nci.sections[id].push_back(trimmed(copy));
            done = true;
        } else {
            done = acceptedWithoutEffect(action);
        }
    }
    // Reported even when the action was refused; without a file object `*position` keeps its old
    // value.
    if (position != nullptr && nci.file) {
        *position = nci.file->GetPosition64();
    }
    if (ok != nullptr) {
        *ok = done;
    }
}

int CBnciReadWrite::ReadSection(int32_t id, bool, int) {
    HostLock host;
    records_.clear();
    const auto& sections = host->area<NciArea>().sections;
    auto found = sections.find(id);
    if (found == sections.end()) {
        return 0;
    }
    // Positions are byte offsets within this section, counted in full records and not in trimmed
    // sizes: the third record gets 2 * sizeof(nci_bin).
    int64_t position = 0;
    for (const auto& bytes : found->second) {
        records_.push_back(expanded(bytes));
        records_.back().position = position;
        position += static_cast<int64_t>(sizeof(nci_bin));
    }
    return static_cast<int>(records_.size());
}

// The pointer is good only until the next ReadSection, which clears the records.
const nci_bin* CBnciReadWrite::operator[](size_t index) const {
    return index < records_.size() ? &records_[index] : nullptr;
}

namespace control {

std::vector<nci_bin> nciRecords(int32_t id) {
    CBnciReadWrite reader;
    int count = reader.ReadSection(id, true, 0);
    std::vector<nci_bin> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(*reader[static_cast<size_t>(i)]);
    }
    return records;
}

bool hasNciSection(int32_t id) {
    HostLock host;
    return host->area<NciArea>().sections.count(id) != 0;
}

// An existing file object is kept with its position. Removing it ends the life of the object
// pNciBinFileClass handed out, and a new one starts at position 0; the sections are not touched.
void setNciFile(bool exists) {
    HostLock host;
    auto& file = host->area<NciArea>().file;
    if (!exists) {
        file.reset();
    } else if (!file) {
        file = std::make_unique<SysFile>();
    }
}

}  // namespace control

}  // namespace mastercam
