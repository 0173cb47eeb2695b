#pragma once
// Test doubles that record every call as one line of text and answer true,
// except at a scripted call number where they answer false.
//
// A line is the operation's name followed by its arguments in slot order,
// separated by blanks: reals in their shortest exact form ("0.1", "1e-10",
// "-0", "nan"), points as "(x,y,z)", flags words in hexadecimal ("0x20001"),
// texts in double quotes (wide texts as UTF-8; a null text as "null"), bools as
// true/false. setContext and setTool log their main fields and keep a copy.
// Example: `linear (1,2,3) 100 0x20001`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "nc/NCStream.h"
#include "nc/ToolpathStream.h"

class CallRecorder {
public:
    // One line per call, in order, the refused call included.
    std::vector<std::string> calls;

    // Call number n (counted from 1 over the whole log) answers false; 0 never.
    void refuseCall(size_t n) { refusedCall_ = n; }
    // The lines joined with '\n' (no trailing line end).
    std::string text() const;
    // The last line; empty when nothing was called.
    std::string last() const { return calls.empty() ? std::string() : calls.back(); }
    void clear() { calls.clear(); }

protected:
    // Logs the line and answers whether this call is accepted.
    bool record(std::string line);

private:
    size_t refusedCall_ = 0;
};

// Text forms used in the log lines, for tests that build expected lines.
std::string formatReal(double value);
std::string formatPoint(const Vector3D& point);
std::string formatFlags(uint32_t flags);
// Reads back the point of a line that starts with `prefix` followed by a point
// in its logged form; false when the line is not such a line.
bool readPoint(const std::string& line, const std::string& prefix, Vector3D& point);

class RecordingNCStream final : public NCStream, public CallRecorder {
public:
    // Copies of every context and tool received, in order.
    std::vector<NCContext> contexts;
    std::vector<NCTool> tools;

    bool reserved0(uintptr_t value) override;
    bool reserved1(uintptr_t value) override;
    bool wideComment(const char16_t* text) override;
    bool comment(const char* text) override;
    bool reserved4(uint32_t code) override;
    bool reserved5(uintptr_t value) override;
    bool reserved6(uintptr_t value) override;
    bool reserved7(double value) override;
    bool setRadiusCompensationActive(bool active) override;
    bool setRadiusCompensationSide(int side) override;
    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool reserved15(uintptr_t first, uintptr_t second) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool toolChange() override;
    bool beginSection() override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool endSection() override;
    bool dwell(double time, uint32_t flags) override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    bool reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    bool reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    bool reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d, double e,
                    uint32_t flags) override;
    bool reserved36() override;
    bool lineNumber(uint32_t number) override;
    bool endDocument() override;
};

// Defines all seventeen operations, so none of the base answers shows through.
class RecordingToolpathStream final : public ToolpathStream, public CallRecorder {
public:
    bool begin() override;
    bool progress(uint64_t done, uint64_t total) override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool reserved8(uintptr_t first, uintptr_t second) override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool reserved15(uint32_t code) override;
    bool end() override;
};
