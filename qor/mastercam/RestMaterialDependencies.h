#pragma once
// Which operations an add-in operation takes its rest material from, followed
// through the cached parameter sets and the order of the host's list, and
// whether those chains are sound: an operation that names no rest-material
// operation, one whose parameters cannot be read, or a chain leading back to
// the operation it started from makes the check fail.

#include <cstdint>
#include <list>
#include <set>
#include <vector>

class Document;

class RestMaterialDependencies {
public:
    // `target` is the operation whose chain is followed; meeting it again is a
    // cycle. The host's operation identifiers are taken from the operation cache
    // now. A null document throws NullPointerException once positions are needed.
    RestMaterialDependencies(const Document* document, int32_t target);

    // The operations the operation takes its rest material from: its
    // rest-material operation, and with "previous" set every earlier operation
    // not followed yet that is no stock model (in the host's order).
    std::list<uint32_t> getSources(uint32_t operation);
    // True when the operation's dependencies are sound; else the conflict pair
    // (and missingSource for an operation naming none) tells why. With
    // `recursive` the chain is followed through sources of source kind 1.
    bool check(uint32_t operation, bool recursive);

    int32_t getConflictOperation() const { return conflictOperation_; }
    int32_t getConflictSource() const { return conflictSource_; }
    bool isSourceMissing() const { return missingSource_; }
    bool isVisited(uint32_t operation) const { return visited_.contains(operation); }
    // The operations the last check reached, in ascending order.
    const std::set<uint32_t>& getVisited() const { return visited_; }

private:
    uint32_t getPosition(uint32_t operation) const;
    bool fail(uint32_t operation, uint32_t source);

    const Document* document_;
    int32_t target_;
    std::vector<uint32_t> operations_;
    std::set<uint32_t> visited_;
    int32_t conflictOperation_ = 0;
    int32_t conflictSource_ = 0;
    bool missingSource_ = false;
};

// Whether some operation of the part takes its rest material from `operation`,
// directly or through a chain.
bool isRestMaterialSource(const Document* document, uint32_t operation);
