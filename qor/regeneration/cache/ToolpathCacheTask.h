#pragma once
// The replay of an operation's toolpath cache file: the file's records read
// as if the kernel had computed them, the toolpath kept for the output to NCI
// (which replays it once its NC chain stands), and the reading's progress
// shown as the regeneration's status. Lives for one replay.

#include <cstdint>
#include <memory>
#include <string>

#include "base/InputStream.h"
#include "nc/ToolpathStream.h"

class RecordedToolpath;
class Regenerate;

class ToolpathCacheTask final : public ToolpathStream, public ProgressListener {
public:
    // The regeneration is not owned.
    ToolpathCacheTask(Regenerate* owner, std::u16string cachePath);
    ~ToolpathCacheTask();
    ToolpathCacheTask(const ToolpathCacheTask&) = delete;
    ToolpathCacheTask& operator=(const ToolpathCacheTask&) = delete;

    // Reads the cache file. A file that cannot be opened or read, or holds a
    // record the regeneration cannot take, is the error "Failed to generate
    // toolpath from cache." unless the regeneration is aborting. Throws nothing.
    void generate();
    // The toolpath read, handed over once; null before generate.
    std::unique_ptr<RecordedToolpath> takeToolpath();

    // The toolpath records and the named parameters (movement types and
    // drilling cycles travel as those) go on to the recorded toolpath while
    // the regeneration goes on, five-axis moves too (a swarf toolpath is
    // cached like any other); passes and the reserved record are refused;
    // dwells and groups are dropped.
    bool begin() override;
    bool progress(uint64_t done, uint64_t total) override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool end() override;

    // The fraction read (min(done, total) / total, at most 0.999; 0 without a
    // total) as the regeneration's status with empty texts; answers whether
    // the regeneration goes on. Throws NullPointerException without one.
    bool progress(uint64_t done, uint64_t total, const std::u16string& text) override;

private:
    Regenerate& owner();

    Regenerate* owner_;
    std::u16string cachePath_;
    std::unique_ptr<RecordedToolpath> toolpath_;
};
