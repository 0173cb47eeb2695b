#include "base/CountedPointer.h"

namespace detail {

std::atomic<uint32_t>* emptyCountCell() {
    // Starts at 1 and is never freed, whatever the empty pointers do with it.
    static std::atomic<uint32_t>* cell = new std::atomic<uint32_t>(1);
    return cell;
}

}  // namespace detail
