#pragma once
// The user's preferences, kept under the "options" key of the add-in's settings.
// Until they are read from there, the record holds the defaults. Values are read
// at each use, from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class Options {
public:
    // "arc filter": which arc filter the regeneration applies.
    static constexpr int32_t ARC_FILTER_INTEGRATED = 0;
    static constexpr int32_t ARC_FILTER_MASTERCAM = 1;
    static constexpr int32_t ARC_FILTER_NONE = 2;

    // The process-wide record.
    static Options& options();

    // "beta mode": offers features still under test; off by default.
    bool getBetaMode() const { return betaMode_.load(std::memory_order_relaxed); }
    void setBetaMode(bool on) { betaMode_.store(on, std::memory_order_relaxed); }
    // "arc filter": 0 integrated, 1 the host's own, any other value neither; 2 by default.
    int32_t getArcFilter() const { return arcFilter_.load(std::memory_order_relaxed); }
    void setArcFilter(int32_t value) { arcFilter_.store(value, std::memory_order_relaxed); }
    // "deny screen saver": regenerations keep the screen saver off while they
    // run; off by default.
    bool getDenyScreenSaver() const { return denyScreenSaver_.load(std::memory_order_relaxed); }
    void setDenyScreenSaver(bool on) { denyScreenSaver_.store(on, std::memory_order_relaxed); }
    // "beep on completion": a regeneration that ends sounds a signal; off by default.
    bool getBeepOnCompletion() const { return beepOnCompletion_.load(std::memory_order_relaxed); }
    void setBeepOnCompletion(bool on) { beepOnCompletion_.store(on, std::memory_order_relaxed); }

    // "assume unmodified solids": solids count as unchanged between
    // regenerations unless their own entity changed; off by default.
    bool getAssumeUnmodifiedSolids() const { return assumeUnmodifiedSolids_.load(std::memory_order_relaxed); }
    void setAssumeUnmodifiedSolids(bool on) { assumeUnmodifiedSolids_.store(on, std::memory_order_relaxed); }

    // "cache data": toolpaths are kept between regenerations so that an
    // unchanged operation is not computed again; on by default.
    bool getCacheData() const { return cacheData_.load(std::memory_order_relaxed); }
    void setCacheData(bool on) { cacheData_.store(on, std::memory_order_relaxed); }
    // "reuse stl": the part STL of an earlier regeneration is used again while
    // its surfaces and tolerance are unchanged; off by default.
    bool getReuseStl() const { return reuseStl_.load(std::memory_order_relaxed); }
    void setReuseStl(bool on) { reuseStl_.store(on, std::memory_order_relaxed); }
    // "show hints": regenerations report their hints; on by default.
    bool getShowHints() const { return showHints_.load(std::memory_order_relaxed); }
    void setShowHints(bool on) { showHints_.store(on, std::memory_order_relaxed); }
    // "warnings as errors": a warning shown to the user fails the
    // regeneration; off by default.
    bool getWarningsAsErrors() const { return warningsAsErrors_.load(std::memory_order_relaxed); }
    void setWarningsAsErrors(bool on) { warningsAsErrors_.store(on, std::memory_order_relaxed); }
    // "intermediate policy": when a regeneration removes its part STL and job
    // file.
    static constexpr uint32_t REMOVE_INTERMEDIATE_FILES = 0;
    static constexpr uint32_t REMOVE_INTERMEDIATE_FILES_ON_SUCCESS = 1;
    static constexpr uint32_t KEEP_INTERMEDIATE_FILES = 2;
    uint32_t getIntermediatePolicy() const { return intermediatePolicy_.load(std::memory_order_relaxed); }
    void setIntermediatePolicy(uint32_t policy) {
        intermediatePolicy_.store(policy, std::memory_order_relaxed);
    }

    // "allow multi threading": the host may run the add-in's regenerations on
    // its own worker threads; off by default.
    bool getAllowMultiThreading() const { return allowMultiThreading_.load(std::memory_order_relaxed); }
    void setAllowMultiThreading(bool on) { allowMultiThreading_.store(on, std::memory_order_relaxed); }
    // "keep module resident": the add-in's library holds a reference on
    // itself so that the host does not unload it; on by default.
    bool getKeepModuleResident() const { return keepModuleResident_.load(std::memory_order_relaxed); }
    void setKeepModuleResident(bool on) { keepModuleResident_.store(on, std::memory_order_relaxed); }

    // "intermediate folder": the folder for job files, taken inside the
    // product's temporary folder unless it is absolute; "qor" by default.
    std::u16string getIntermediateFolder() const;
    void setIntermediateFolder(std::u16string folder);

private:
    mutable std::mutex mutex_;  // intermediateFolder_
    std::u16string intermediateFolder_ = u"qor";
    std::atomic<bool> betaMode_{false};
    std::atomic<bool> denyScreenSaver_{false};
    std::atomic<bool> beepOnCompletion_{false};
    std::atomic<bool> assumeUnmodifiedSolids_{false};
    std::atomic<int32_t> arcFilter_{ARC_FILTER_NONE};
    std::atomic<bool> cacheData_{true};
    std::atomic<bool> reuseStl_{false};
    std::atomic<bool> showHints_{true};
    std::atomic<bool> warningsAsErrors_{false};
    std::atomic<bool> allowMultiThreading_{false};
    std::atomic<bool> keepModuleResident_{true};
    std::atomic<uint32_t> intermediatePolicy_{KEEP_INTERMEDIATE_FILES};
};
