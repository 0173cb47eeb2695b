#pragma once
// Every face of the document's solids as a surface record, read once from the
// host's solid-surface temporary file and kept with the number of the solid
// that owns it. Host user-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace mastercam {

struct ent;

class SolidSurfaceCache {
public:
    SolidSurfaceCache();
    ~SolidSurfaceCache();
    SolidSurfaceCache(const SolidSurfaceCache&) = delete;
    SolidSurfaceCache& operator=(const SolidSurfaceCache&) = delete;

    // Replaces the cache with the faces the host writes to its temporary file
    // (with its switch to convert solids to surfaces on for the call); answers
    // how many the file holds.
    int32_t fillSolidSurfaceCache();
    // Empties the cache and closes the temporary file.
    void clearSolidSurfaceCache();
    // 1 for anything but a solid; for a solid, the cached faces it owns.
    uint32_t countCachedFaces(const ent& entity) const;
    size_t size() const { return surfaces_.size(); }

private:
    struct CachedSurface {
        int32_t solidNumber;
        std::unique_ptr<ent> surface;
    };
    std::vector<CachedSurface> surfaces_;
};

}  // namespace mastercam
