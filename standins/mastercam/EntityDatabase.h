#pragma once
// The host's entity database: entity records in database order, each in a
// node whose address is the entity pointer handed out. Every node has a serial
// number, by which part files name entities. Internal to the host library.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/Records.h"

struct mastercam::DB_LIST_ENT {
    ent record;
    uint32_t serial = 0;
};

namespace mastercam {

class EntityDatabase final : public HostArea {
public:
    // Stores a copy of `record` as a new live entity stamped with `time`;
    // answers its node.
    DB_LIST_ENT* store(const ent& record, int32_t time);
    // The node when `eptr` is one of this database's, else null.
    DB_LIST_ENT* find(const DB_LIST_ENT* eptr) const;
    DB_LIST_ENT* findSerial(uint32_t serial) const;
    void erase(DB_LIST_ENT* eptr);
    size_t size() const { return nodes_.size(); }
    // Database order: the first node, and the node after one of this database's.
    DB_LIST_ENT* first() const;
    DB_LIST_ENT* next(const DB_LIST_ENT* eptr) const;
    // The serial of a node of this database, 0 for null or a node it lacks.
    uint32_t serialOf(const DB_LIST_ENT* eptr) const;

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
    // The operation's associations and the text kept for it go with it.
    void dropOperation(Host& host, int32_t id) override;

private:
    std::list<std::unique_ptr<DB_LIST_ENT>> nodes_;
    std::unordered_map<const DB_LIST_ENT*, std::list<std::unique_ptr<DB_LIST_ENT>>::iterator> index_;
    std::unordered_map<uint32_t, DB_LIST_ENT*> serials_;
    uint32_t nextSerial_ = 1;
};

}  // namespace mastercam
