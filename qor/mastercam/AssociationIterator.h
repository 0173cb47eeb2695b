#pragma once
// Walks the host's association records in database order: those of one
// operation (or of any, for -1) whose flag word holds every bit of a mask.

#include <cstdint>
#include <memory>

namespace mastercam {

struct ent;
struct DB_LIST_ENT;

class AssociationIterator {
public:
    AssociationIterator(int32_t operationId, int32_t flagMask);
    ~AssociationIterator();
    AssociationIterator(const AssociationIterator&) = delete;
    AssociationIterator& operator=(const AssociationIterator&) = delete;

    // The next matching record, in the iterator's own buffer (valid until the
    // next call); null at the end.
    ent* next();

private:
    int32_t operationId_;
    int32_t flagMask_;
    DB_LIST_ENT* current_;
    DB_LIST_ENT* previous_ = nullptr;
    std::unique_ptr<ent> buffer_;
};

}  // namespace mastercam
