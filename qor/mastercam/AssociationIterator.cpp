/*
 * Steps through the host's entity associations: the constructor fetches the list start, and each
 * host call in next() moves the cursor on, so one object serves one walk.
 */
#include "qor/mastercam/AssociationIterator.h"

#include "standins/mastercam/Entities.h"

namespace mastercam {

AssociationIterator::AssociationIterator(int32_t operationId, int32_t flagMask)
    : operationId_(operationId),
      flagMask_(flagMask),
      current_(db_start()),
      buffer_(std::make_unique<ent>()) {}

AssociationIterator::~AssociationIterator() = default;

ent* AssociationIterator::next() {
    bool found = false;
    while (get_ent_assoc(&current_, &previous_, buffer_.get(), 2, &found) == 0 && found) {
        // Mask 6 rejects flags 2, and mask 0 accepts every flag word.
        if ((buffer_->flags & flagMask_) == flagMask_ &&
            (operationId_ == -1 || buffer_->tp.op_idn == operationId_)) {
            return buffer_.get();
        }
    }
    return nullptr;
}

}  // namespace mastercam
