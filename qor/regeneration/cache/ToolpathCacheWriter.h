#pragma once
// The copy of a regeneration's toolpath into its toolpath cache file, made
// while the toolpath is written into the NCI: the stream calls go into the raw
// cache format under a temporary name, which becomes the cache file when the
// run succeeded and is removed otherwise. A copy that cannot be written is
// switched off; the run never fails for it.

#include <memory>
#include <string>

#include "nc/ToolpathStream.h"

class BufferedOutputStream;
class FileOutputStream;
class RawToolpathWriter;

class ToolpathCacheWriter final : public ToolpathStream {
public:
    // Creates the temporary file beside `cachePath`; off when it cannot.
    explicit ToolpathCacheWriter(std::u16string cachePath);
    // Removes the temporary file unless it was committed.
    ~ToolpathCacheWriter();
    ToolpathCacheWriter(const ToolpathCacheWriter&) = delete;
    ToolpathCacheWriter& operator=(const ToolpathCacheWriter&) = delete;

    bool isOn() const { return writer_ != nullptr; }
    // Closes the copy and puts it in place of the cache file; false (the
    // cache file removed) when the copy was switched off or incomplete.
    bool commit();
    // Closes and removes the copy and the cache file it would replace.
    void discard();

    // Each call goes into the copy while it is on; a refusal or a failed
    // write switches it off. Every call answers true.
    bool begin() override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool end() override;

private:
    template <class Call>
    bool copy(Call call);
    void close();

    std::u16string cachePath_;
    std::u16string temporaryPath_;
    std::unique_ptr<FileOutputStream> file_;
    std::unique_ptr<BufferedOutputStream> buffer_;
    std::unique_ptr<RawToolpathWriter> writer_;
    bool ended_ = false;
    bool committed_ = false;
};
