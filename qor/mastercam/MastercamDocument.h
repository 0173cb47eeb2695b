#pragma once
// The open part as the host holds it: every answer is read from the host at
// the time of the call. The process keeps one, created on first use.

#include "qor/tools/Document.h"

class MastercamDocument final : public Document {
public:
    MastercamDocument() = default;
    ~MastercamDocument() = default;

    // The real path of the host's current part file (links resolved).
    std::u16string getFileName() const override;
    std::u16string getOperationText(uint32_t id) const override;
    // The unit taken at the start of the current session.
    Unit getUnit() const override;
    // The operations that carry the add-in's parameters, in the host's order
    // as the operation cache last took it.
    std::vector<uint32_t> getOperations() const override;
    int32_t getOperationIndex(uint32_t id) const override;
    // The host's records are not lent out: always null.
    const OperationRecord* getOperationRecord(uint32_t id) const override;
    OperationRecord* getOperationRecord(uint32_t id) override;
    // Whether the operation carries the add-in's parameters.
    bool isOwnOperation(uint32_t id) const override;
};
