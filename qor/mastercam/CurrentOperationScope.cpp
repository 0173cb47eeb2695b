/*
 * Copies whole operation records with memcpy between the host's current operation, a heap backup
 * and the caller's record. In CurrentOperationScope the saved_ member is built before the
 * constructor body overwrites the host's record and destroyed after the destructor body has copied
 * the changes out. The backup therefore holds the host's own data and goes back last.
 */
#include "qor/mastercam/CurrentOperationScope.h"

#include <cstring>

#include "standins/mastercam/Operations.h"

namespace mastercam {

SavedCurrentOperation::SavedCurrentOperation() {
    operation* current = cur_op();
    if (current != nullptr) {
        saved_ = std::make_unique<operation>();
        std::memcpy(static_cast<void*>(saved_.get()), current, sizeof(operation));
    }
}

SavedCurrentOperation::~SavedCurrentOperation() {
    operation* current = cur_op();
    if (current != nullptr && saved_) {
        std::memcpy(static_cast<void*>(current), saved_.get(), sizeof(operation));
    }
}

CurrentOperationScope::CurrentOperationScope(operation* record) : record_(record) {
    operation* current = cur_op();
    if (current != nullptr && record_ != nullptr) {
        std::memcpy(static_cast<void*>(current), record_, sizeof(operation));
    }
}

CurrentOperationScope::~CurrentOperationScope() {
    operation* current = cur_op();
    if (current != nullptr && record_ != nullptr) {
        std::memcpy(static_cast<void*>(record_), current, sizeof(operation));
    }
}

}  // namespace mastercam
