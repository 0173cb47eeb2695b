/*
 * Steps through the host's database list from the node db_start() gave at construction. next()
 * moves node_ on before it tests a record, so the following call resumes behind the record just
 * answered.
 */
#include "qor/mastercam/EntityIterator.h"

#include "standins/mastercam/Entities.h"

namespace mastercam {

EntityIterator::EntityIterator(int32_t flagMask, int32_t kindMask)
    : flagMask_(flagMask), kindMask_(kindMask), node_(db_start()) {}

const ent* EntityIterator::next() {
    while (node_ != nullptr) {
        const ent* record = db_record(node_);
        node_ = db_next(node_);
        // A flag mask of 0 accepts any flag word without the skip bit, while a kind mask of 0
        // matches no record.
        if (record != nullptr && (record->flags & ENT_SKIP) == 0 &&
            (record->flags & flagMask_) == flagMask_ && (record->id & kindMask_) != 0) {
            return record;
        }
    }
    return nullptr;
}

}  // namespace mastercam
