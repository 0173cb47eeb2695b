#pragma once
// Writes a toolpath in the raw cache format that RawToolpathReader replays:
// BEGIN first, END last, one record per call. Progress reports are not
// recorded; reserved8 has no record and is refused like the base does. Real
// parameters are written in double precision. A text longer than the reader
// accepts, or a failing write, answers false.

#include <cstddef>
#include <cstdint>

#include "nc/ToolpathStream.h"

class OutputStream;

class RawToolpathWriter final : public ToolpathStream {
public:
    // The stream is not owned; a buffered stream in front of a file is best.
    explicit RawToolpathWriter(OutputStream* out) : out_(out) {}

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
    bool reserved15(uint32_t code) override;
    // Writes END and flushes the stream.
    bool end() override;

private:
    class Record;
    bool put(const Record& record);

    OutputStream* out_;
};
