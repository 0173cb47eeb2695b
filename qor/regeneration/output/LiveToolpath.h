#pragma once
// The two process-wide toolpaths a regeneration shows while it runs: the
// backplot toolpath, which finished preview fragments are appended to and the
// backplot panel plays, and the preview toolpath of the passes being computed.
// The regeneration's thread appends to them while the interface thread draws
// them, so both are reached only through apply, under one lock that a piece
// of work may take again to reach the other toolpath.

#include <functional>
#include <memory>

class NCToolpath;

namespace Global {

class LiveToolpath {
public:
    LiveToolpath();
    ~LiveToolpath();
    LiveToolpath(const LiveToolpath&) = delete;
    LiveToolpath& operator=(const LiveToolpath&) = delete;

    // Runs `work` on the toolpath under the lock.
    void apply(const std::function<void(NCToolpath&)>& work);
    // Replaces the toolpath by an empty one.
    void clear();

private:
    std::unique_ptr<NCToolpath> toolpath_;
};

extern LiveToolpath backplotToolpath;
extern LiveToolpath previewToolpath;

}  // namespace Global
