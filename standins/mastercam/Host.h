#pragma once
// The host's state: one object holding every area of the host (operations,
// entities, globals, tools ...), the lock that guards them, the call log and
// the faults a test has injected. The SDK calls work on the installed host.
// Internal to the host library: the add-in never includes this header.
//
// An area is a class derived from HostArea, registered once with
// MCHOST_REGISTER_AREA; every Host holds one instance of each registered area
// and saves and loads it as one section of the part file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"

namespace mastercam {

class Host;
class PartFileSection;

class HostArea {
public:
    virtual ~HostArea() = default;
    // Writes the area's state into its section of a part file.
    virtual void save(PartFileSection& out) const = 0;
    // Reads the area's state from its section (absent sections read as empty).
    // `host` is the host being loaded; areas of a lower order are loaded
    // already. Throws PartFileError for content it cannot read.
    virtual void load(const PartFileSection& in, Host& host) = 0;
    // Whether a part file holds the area. The others (the interface, its
    // windows, queued answers, registered objects) belong to the running host
    // and a load keeps them.
    virtual bool inPartFile() const { return true; }
    // Drops what the area keeps for an operation the host has deleted, so that
    // a new operation that gets the identifier again starts clean.
    virtual void dropOperation(Host&, int32_t) {}
    // Called on the areas a load kept, after the load of `path` succeeded.
    virtual void partFileLoaded(const std::string&) {}
};

// Registers an area type: its section name and its place in the load order
// (lower first). Answers the area's slot in every Host.
size_t registerHostArea(const char* section, int order, std::unique_ptr<HostArea> (*make)());

template <class T>
struct HostAreaSlot {
    static inline size_t index = SIZE_MAX;
};

#define MCHOST_REGISTER_AREA(Type, section, order)                                                          \
    namespace {                                                                                             \
    const bool registered##Type = (::mastercam::HostAreaSlot<Type>::index = ::mastercam::registerHostArea(  \
                                       section, order, [] { return std::unique_ptr<HostArea>(new Type); }), \
                                   true);                                                                   \
    }

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The installed host; a default one is made on first use.
    static Host& current();
    // Installs `host` and answers the one it replaces.
    static std::unique_ptr<Host> install(std::unique_ptr<Host> host);

    // Guards every area. Recursive: an SDK call may call another.
    std::recursive_mutex& mutex() { return mutex_; }

    template <class T>
    T& area() {
        return static_cast<T&>(*areas_[HostAreaSlot<T>::index]);
    }
    template <class T>
    const T& area() const {
        return static_cast<const T&>(*areas_[HostAreaSlot<T>::index]);
    }

    // Tells every area that the operation is gone.
    void dropOperation(int32_t id);

    // Seconds since 1970 for time stamps: the clock, or the time a test fixed.
    int32_t now() const;
    void setFixedTime(std::optional<int32_t> seconds) { fixedTime_ = seconds; }

    // Call log: one line per SDK call that changes or reads records.
    void logCall(std::string line);
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Faults: `name` fails at its n-th call (1-based) from now on.
    void injectFault(const std::string& name, int nth);
    // Counts one call of `name`; true when a fault was injected for this call.
    bool shouldFail(const std::string& name);

    // Whole state as one part file with its side files. The files are written
    // under temporary names and renamed into place only when all of them are
    // complete, so a failed save leaves the old ones as they were. A failed
    // load leaves the state unchanged; a load replaces only the areas a part
    // file holds and makes the file the host's geometry file.
    void savePartFile(const std::string& path) const;
    void loadPartFile(const std::string& path);
    // The part file being saved or loaded (areas keep side files next to it).
    const std::string& partFilePath() const { return partFilePath_; }

private:
    std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<HostArea>> areas_;
    std::optional<int32_t> fixedTime_;
    std::vector<std::string> calls_;
    std::map<std::string, int> callCounts_;
    std::map<std::string, std::vector<int>> faults_;
    mutable std::string partFilePath_;
};

// Takes the installed host's lock for the scope and names the host.
class HostLock {
public:
    HostLock() : host_(Host::current()), lock_(host_.mutex()) {}
    Host* operator->() { return &host_; }
    Host& operator*() { return host_; }

private:
    Host& host_;
    std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace mastercam
