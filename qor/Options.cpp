#include "qor/Options.h"

Options& Options::options() {
    static Options record;
    return record;
}

std::u16string Options::getIntermediateFolder() const {
    std::lock_guard lock(mutex_);
    return intermediateFolder_;
}

void Options::setIntermediateFolder(std::u16string folder) {
    std::lock_guard lock(mutex_);
    intermediateFolder_ = std::move(folder);
}
