#pragma once
// Walks the host's database list in order and answers the records whose flag
// word holds every bit of a flag mask, lacks the skip bit (0x100), and whose
// kind shares a bit with a kind mask. Nodes without a record are passed over.

#include <cstdint>

namespace mastercam {

struct ent;
struct DB_LIST_ENT;

class EntityIterator {
public:
    EntityIterator(int32_t flagMask, int32_t kindMask);

    // The next matching record, read in place (valid while the database is
    // unchanged); null at the end.
    const ent* next();

private:
    int32_t flagMask_;
    int32_t kindMask_;
    DB_LIST_ENT* node_;
};

}  // namespace mastercam
