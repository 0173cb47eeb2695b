#pragma once
// A toolpath kept as the stream calls that made it (begin, tool changes,
// moves, arcs, five-axis moves, named parameters, end), for a later replay into a regeneration
// once its NC chain stands: the toolpath read from the toolpath cache.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Vector3D.h"
#include "nc/ToolpathStream.h"
#include "qor/regeneration/output/ToolpathReplay.h"

class RecordedToolpath final : public ToolpathStream, public ToolpathReplay {
public:
    // Each call is kept and answered true.
    bool begin() override;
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

    bool isEmpty() const override { return records_.empty(); }
    // The calls in their order into the regeneration's stream operations,
    // the status showing the share replayed; the answers are not looked at.
    void replay(Regenerate& regeneration) override;

    size_t size() const { return records_.size(); }

private:
    enum class Kind : uint8_t { BEGIN, TOOL_CHANGE, MOVE, ARC, MOVE_5D, INTEGER, REAL, TEXT, WIDE_TEXT, END };
    struct Record {
        Kind kind;
        int32_t type = 0;  // the movement type, or an integer parameter's value
        Vector3D to;       // x: a real parameter's value
        Vector3D center;
        Vector3D normal;  // an arc's normal, or a five-axis move's tool direction
        std::string name;
        std::u16string text;
    };

    std::vector<Record> records_;
};
