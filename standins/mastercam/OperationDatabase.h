#pragma once
// The host's operations: live records in operation-manager order, each with
// its own entity, and the current-operation record. Internal to the host library.

#include <cstdint>
#include <memory>
#include <vector>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

class OperationDatabase final : public HostArea {
public:
    OperationDatabase();

    operation* find(int32_t id) const;
    int indexOf(int32_t id) const;
    // The identifier a new operation gets: one above the highest in the list.
    int32_t nextId() const;
    // Inserts a copy of `record` (identifier already placed) at `position`,
    // with a new entity and nothing else under its identifier (what a removed
    // operation of that identifier left is dropped); answers the live record.
    operation* insert(Host& host, const operation& record, size_t position);
    void erase(Host& host, int32_t id);
    // Records a write: stamps the operation's entity and refreshes its copy.
    void touch(Host& host, operation& live);

    std::vector<std::unique_ptr<operation>> list;
    std::unique_ptr<operation> current;  // null when the host has none

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
};

}  // namespace mastercam
