#pragma once
// What the add-in knows of the open part's operations, kept once per process
// so that the entry points, dialogs and regenerations need not decode the
// host's records again: the host's operation identifiers in order, the
// parameter sets of the add-in's operations read so far, the identifiers known
// to carry none, and the messages of each operation's last regeneration. The
// regeneration records of the part's operations are kept by the part's own
// object on the host's main window (PartFileCache).
//
// Used on the host's interface thread, except that a regeneration stores its
// messages from the thread that writes its output: one mutex guards the whole
// cache (and the part-file cache's entries), and nothing is returned by
// reference. Parameter sets are read from the host outside the lock.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/MessageQueue.h"
#include "base/Validified.h"

class Parameters;

class OperationCache {
public:
    // A plain 24-byte value that other code keeps per operation; the cache
    // gives it no meaning and only forgets it with the operation.
    struct OperationValue {
        std::array<uint8_t, 24> bytes{};
        bool operator==(const OperationValue&) const = default;
    };

    OperationCache() = delete;

    // The identifiers of the host's list, in order, that carry the add-in's
    // parameters (loading each not read yet).
    static std::vector<uint32_t> getQorOperations();
    // Whether the operation carries the add-in's parameters (loading them when needed).
    static bool contains(uint32_t id);
    // A copy of the operation's set; not valid for 0 (the host is not asked) and
    // for an operation without a readable set.
    static Validified<Parameters> findParameters(uint32_t id);
    // As findParameters, but throws NotFoundException where that is not valid.
    static Parameters getParameters(uint32_t id);
    // Inserts the set, or replaces the cached one.
    static void setParameters(uint32_t id, const Parameters& parameters);
    // Reads the operation's set from the host into the cache. An operation that
    // is not a C-hook one, or whose set cannot be read, is remembered as
    // excluded until the next refresh; an unknown one is not remembered.
    static bool load(uint32_t id);
    // Forgets everything known of the operation, its messages included.
    static void erase(uint32_t id);
    // Forgets every parameter set, exclusion and kept value (identifiers and
    // messages stay).
    static void clear();
    // Takes the host's list anew, forgets every set, and excludes at once every
    // listed operation that is not a C-hook one.
    static void refresh();
    // Forgets everything, the identifiers and messages included, as before the
    // first part (tests: a host of their own has operations of the same numbers).
    static void reset();
    // Brings one operation up to date after the host added or removed it.
    static void update(uint32_t id);

    // The host's identifiers as the last refresh took them.
    static std::vector<uint32_t> getIds();
    // Appends the identifier of an operation the add-in had the host create.
    static void appendId(uint32_t id);
    // Removes the first equal identifier; the others keep their order.
    static void removeId(uint32_t id);
    // The messages of the operation's last regeneration (empty when none).
    static std::vector<QueuedMessage> getMessages(uint32_t id);
    // Replaces the operation's messages; callable from any thread.
    static void setMessages(uint32_t id, std::vector<QueuedMessage> messages);

    // The value kept for the operation, if any, and its replacement; forgotten
    // by erase, clear and refresh.
    static std::optional<OperationValue> findValue(uint32_t id);
    static void setValue(uint32_t id, const OperationValue& value);

    // The lock of the cache, also held by the part-file cache over its entries.
    static std::mutex& getMutex();
};
