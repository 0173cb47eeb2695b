#pragma once
// The add-in's copy of the host's operations: at every hook call the host's
// list is copied record by record, and other code reads and changes these
// copies through mastercam::Operation handles. One process-wide instance,
// used on the host's main thread only.

#include <cstdint>
#include <map>
#include <memory>

namespace mastercam {

struct operation;
struct DB_LIST_ENT;

class OperationTable {
public:
    struct Entry {
        std::unique_ptr<operation> record;
        DB_LIST_ENT* entity = nullptr;  // the host record's own entity
    };

    static OperationTable& getInstance();

    // Replaces every entry with a copy of each record of the host's list.
    void reload();
    // Replaces the entry of `id` with a copy of the host's live record; without
    // a live record the table simply lacks the identifier.
    void add(uint32_t id);
    void erase(uint32_t id);
    // Erases the entry and deletes the operation in the host; answers the host's success.
    bool deleteOperation(uint32_t id);

    // The entry of `id`, or null.
    Entry* find(uint32_t id);
    size_t size() const { return entries_.size(); }

private:
    static Entry copyOf(const operation& live);

    std::map<uint32_t, Entry> entries_;
};

}  // namespace mastercam
