#pragma once
// The progress of a rest-material simulation shown as the regeneration's
// status. Lives for one rest-material computation.

#include <cstdint>
#include <string>

#include "base/InputStream.h"

class Regenerate;

class RestSurfaceGenerationTask final : public ProgressListener {
public:
    // The regeneration is not owned; `position` is the operation's place in
    // the host's list.
    RestSurfaceGenerationTask(Regenerate* regeneration, uint32_t position)
        : regeneration_(regeneration), position_(position) {}

    // The fraction done (at most 0.999; 0 without a total) with the task and
    // detail texts; answers whether the regeneration goes on. Throws
    // NullPointerException without a regeneration.
    bool progress(uint64_t done, uint64_t total, const std::u16string& text = std::u16string()) override;

private:
    Regenerate* regeneration_;
    uint32_t position_;
};
