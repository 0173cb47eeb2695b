#pragma once
// A handle on one host operation record, normally the operation table's copy of
// it (see OperationTable). Copying a handle copies the pointer; a handle is
// valid until the table entry it points into is destroyed (the next reload, or
// an add, erase or delete of the same identifier), so it is used within one
// hook call and never stored. An empty handle (identifier 0 or unknown) answers
// every getter with its default and ignores every setter.
//
// Text getters answer narrow text (the ANSI code page) read up to the first
// zero of the field; text setters clear the field and store at most its width
// less one character, never splitting a character.

#include <cstddef>
#include <cstdint>
#include <string>

#include "qor/mastercam/Coolant.h"
#include "qor/parameters/MiscValues.h"

class DateTime;
class Matrix3x3;
class ToolSpecification;
class Vector3D;

namespace mastercam {

struct operation;

// The filter block of an operation record.
struct FilterSettings {
    bool on = false;
    double value1 = 0;
    double value2 = 0;
    double value3 = 0;
    int16_t count = 0;
    bool option1 = false;
    bool option2 = false;
    bool option3 = false;
    bool option4 = false;

    bool operator==(const FilterSettings&) const = default;
};

// The start point of an operation; its coordinates are zero when it is not set.
struct StartPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    bool set = false;

    bool operator==(const StartPoint&) const = default;
};

// Kinds of the C-hook entry-point names stored in a record.
enum HookNameKind : int {
    HOOK_PARAMETERS = 0,
    HOOK_TOOL = 1,
    HOOK_REGENERATE = 2,
    HOOK_GEOMETRY = 3,
    HOOK_UNUSED4 = 4,
    HOOK_UNUSED5 = 5,
    HOOK_MULTI_THREADABLE = 6,
    HOOK_NO_TOOL = 7,
};

// The exported name the add-in stores for an entry-point kind: "" for the two
// unused kinds and for a kind outside 0 to 7.
const char* hookEntryPointName(int kind);

class Operation {
public:
    Operation() = default;
    // The table's copy of the operation; empty for 0 or an identifier the table lacks.
    explicit Operation(uint32_t id);
    // The same for a signed identifier, so that Operation(0) names no record.
    explicit Operation(int id) : Operation(static_cast<uint32_t>(id)) {}
    // A handle on a record the caller owns (the host's current record, a list copy).
    explicit Operation(operation* record) : record_(record) {}

    bool isEmpty() const { return record_ == nullptr; }
    operation* getRecord() const { return record_; }

    uint32_t getId() const;
    // 1-based position in the host's list; 0 when empty or not listed.
    uint32_t getIndex() const;
    int32_t getType() const;
    bool isHookOperation() const;
    bool isStockModel() const;
    bool isTypeTwo() const;
    bool isMilling() const;
    bool isLocked() const { return false; }
    // The time of the last write of the operation's host entity; 0 when the
    // table has no entry for it or the entity cannot be read.
    DateTime getModificationTime() const;

    std::string getComment() const;
    void setComment(const std::string& text);
    std::string getName() const;
    void setName(const std::string& text);
    std::string getHookFileName() const;
    void setHookFileName(const std::string& text);
    std::string getNciFileName() const;
    void setNciFileName(const std::string& text);
    std::string getParameterText() const;
    void setParameterText(const std::string& text);
    std::string getToolName() const;
    void setToolName(const std::string& text);
    std::string getHolderText() const;
    void setHolderText(const std::string& text);
    // Stores the entry-point name of `kind` (0 to 7; other kinds are ignored).
    void setHookName(int kind, const std::string& name);
    std::string getHookName(int kind) const;

    int32_t getNciStart() const;
    int32_t getNciEnd() const;
    int32_t getLinkFlag() const;
    void setLinkFlag(int32_t value);
    bool isDirty() const;
    void setDirty();
    void clearDirty();
    bool isSelected() const;
    void setSelected(bool selected);
    bool isToolpathWritten() const;
    void setToolpathWritten(bool written);
    int32_t getProgramNumber() const;
    void setProgramNumber(int32_t value);
    int32_t getSequenceStart() const;
    void setSequenceStart(int32_t value);
    int32_t getSequenceIncrement() const;
    void setSequenceIncrement(int32_t value);
    bool getOptionFlag() const;
    void setOptionFlag(bool value);
    uint8_t getOptionFlag2() const;
    void setOptionFlag2(uint8_t value);
    bool getToolpathOption() const;
    void setToolpathOption(bool value);
    bool getLinkingOption() const;
    void setLinkingOption(bool value);
    FilterSettings getFilterSettings() const;
    void setFilterSettings(const FilterSettings& settings);
    int32_t getGroupId() const;

    int32_t getToolSlot() const;
    void setToolSlot(int32_t slot);
    void clearToolSlot() { setToolSlot(0); }
    int32_t getToolNumber() const;
    void setToolNumber(int32_t number);
    // The tool type (0 to 20) from the host code and back.
    int32_t getToolType() const;
    void setToolType(int32_t type);
    double getToolDiameter() const;
    void setToolDiameter(double value);
    double getToolCornerRadius() const;
    void setToolCornerRadius(double value);
    double getToolThreadPitch() const;
    void setToolThreadPitch(double value);
    double getToolTaperAngle() const;
    void setToolTaperAngle(double value);
    int32_t getDiameterOffset() const;
    void setDiameterOffset(int32_t value);
    int32_t getLengthOffset() const;
    void setLengthOffset(int32_t value);
    double getFeedRate() const;
    void setFeedRate(double value);
    double getPlungeRate() const;
    void setPlungeRate(double value);
    double getRetractRate() const;
    void setRetractRate(double value);
    int32_t getSpindleSpeed() const;
    void setSpindleSpeed(int32_t value);
    int32_t getNumberOfFlutes() const;
    void setNumberOfFlutes(int32_t value);
    // Material 0 unspecified, 1 hss, 2 ti coated, 3 carbide, 4 ceramics.
    int32_t getToolMaterial() const;
    void setToolMaterial(int32_t material);
    // Coolant kind 0 disabled, 1 flood, 2 mist, 3 through tool.
    int32_t getCoolantKind() const;
    void setCoolantKind(int32_t kind);
    bool isToolMetric() const;
    // Only 0 and 1 are stored.
    void setToolMetric(int32_t metric);
    int32_t getToolProfile() const;
    void setToolProfile(int32_t reference);
    int32_t getHolderIDN() const;
    void setHolderIDN(int32_t id);
    Coolant getCoolant() const;
    void setCoolant(const Coolant& coolant);
    MiscValues getMiscValues() const;
    void setMiscValues(const MiscValues& values);
    StartPoint getStartPoint() const;
    void setStartPoint(const StartPoint& point);
    void setRestMaterialSource(int32_t id);
    // Stores the kind when it is 1 to 5, else 0.
    void setRestMaterialKind(int32_t kind);
    double getMaximumStock() const;
    void setHookFlagOn();
    void setHookFlagOff();
    // Clears the host's bookkeeping of a new record before its first write.
    void resetHostState();
    std::pair<int64_t, int64_t> getHostPair() const;
    void setHostPair(int64_t first, int64_t second);

    // The three plane blocks. A block whose set byte is not 1 is unset: its
    // origin reads zero and its matrix the identity. Plane numbers of an
    // empty handle: 1 for the tool plane and the WCS, 0 for the construction
    // plane. View numbers are the host's view of a set block.
    bool isToolPlaneSet() const;
    int32_t getToolPlaneNumber() const;
    int32_t getToolPlaneViewNumber() const;  // 1 when unset
    Vector3D getToolPlaneOrigin() const;
    Matrix3x3 getToolPlaneMatrix() const;
    bool isConstructionPlaneSet() const;
    int32_t getConstructionPlaneNumber() const;
    int32_t getConstructionPlaneViewNumber() const;  // 1 unless set and above 0; 0 when empty
    Vector3D getConstructionPlaneOrigin() const;
    Matrix3x3 getConstructionPlaneMatrix() const;
    bool isWcsSet() const;
    int32_t getWcsNumber() const;
    int32_t getWcsViewNumber() const;  // 1 unless set and above 0
    Vector3D getWcsOrigin() const;
    // The tool plane's work offset when it is set, else -1; only -1 to 32,767 is stored.
    int32_t getWorkOffset() const;
    void setWorkOffset(int32_t offset);
    // Unset, or the host sees the top view; false when empty.
    bool isToolPlaneTop() const;
    // By a named plane: set with its number, origin and matrix when the host
    // lists it; otherwise unset with number 0 and a zero origin (the matrix
    // stays). By a view: number 0, set unless the view is 0, the host's matrix
    // of the view (the origin stays).
    void setToolPlaneByNumber(int32_t planeNumber);
    void setToolPlaneBySystemView(int32_t view);
    void setToolPlaneOrigin(const Vector3D& origin);
    void setToolPlaneSet(bool set);
    void setConstructionPlaneByNumber(int32_t planeNumber);
    void setConstructionPlaneBySystemView(int32_t view);
    void setConstructionPlaneOrigin(const Vector3D& origin);
    void setConstructionPlaneSet(bool set);
    void setWcsByNumber(int32_t planeNumber);
    void setWcsBySystemView(int32_t view);
    void setWcsOrigin(const Vector3D& origin);
    void setWcsSet(bool set);

    // The tool block read as a tool, and a tool written back into the block with
    // its slot (the coolant is not written).
    ToolSpecification getTool() const;
    void setTool(int32_t slot, const ToolSpecification& tool);
    // The host tool in the slot as the record's tool block and slot; slot 0
    // only clears the slot.
    void setToolFromSlot(int32_t slot);

    // The add-in's data block (see AddinDataBlock.h): read `size` bytes placed
    // with `layout` (0 to 3; other numbers read layout 0), write with layout 0
    // (false, nothing changed, beyond 3,895 bytes), clear the legacy-only piece.
    bool readMetaInformation(void* buffer, size_t size, int layout) const;
    bool writeMetaInformation(const void* data, size_t size);
    void clearLegacyArea();

    // Writes the 12,104 raw bytes into a new file; file errors are ignored.
    void exportTo(const std::u16string& path) const;

private:
    operation* record_ = nullptr;
};

}  // namespace mastercam
