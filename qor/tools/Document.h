#pragma once
// The add-in's view of the open part: its file, its unit, the add-in's
// operations in it and their texts, two queries relating tool numbers to those
// operations, and the part's own tool table and tool library. The process
// holds one document, destroyed as its own type: the interface is never
// deleted through its pointer.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Unit.h"
#include "qor/tools/ToolLibrary.h"
#include "qor/tools/ToolTable.h"

class Document {
public:
    // What the tool-number queries need of an operation's record.
    class OperationRecord {
    public:
        virtual uint32_t getId() const = 0;
        virtual uint32_t getToolNumber() const = 0;
        virtual void setToolNumber(uint32_t number) = 0;
        // Called after the document changed the record.
        virtual void update() = 0;

    protected:
        ~OperationRecord() = default;
    };

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    virtual std::u16string getFileName() const = 0;
    // The operation's display name.
    virtual std::u16string getOperationText(uint32_t id) const = 0;
    virtual Unit getUnit() const = 0;
    // The add-in's operations in the part.
    virtual std::vector<uint32_t> getOperations() const = 0;
    // 1-based position in the host's operation list, 0 when unknown.
    virtual int32_t getOperationIndex(uint32_t id) const = 0;
    // The operation's record, or null.
    virtual const OperationRecord* getOperationRecord(uint32_t id) const = 0;
    virtual OperationRecord* getOperationRecord(uint32_t id) = 0;
    // By default: the document gives a record for the identifier.
    virtual bool isOwnOperation(uint32_t id) const;

    // Sets the tool number of every operation whose tool has `number` to 0,
    // updating each record changed.
    void clearToolNumber(uint32_t number);
    // Whether an operation other than `id` has a tool with `number`.
    bool isToolNumberUsed(uint32_t id, uint32_t number) const;

    ToolTable toolTable;
    ToolLibrary toolLibrary;

protected:
    ~Document() = default;
};
