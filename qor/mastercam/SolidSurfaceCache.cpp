/*
 * Loads the faces of the host's solids into memory so that they can be counted per solid. Filling
 * has the host write a temporary file, rewinds it and reads it record by record; the file stays
 * open until clearSolidSurfaceCache closes it.
 */
#include "qor/mastercam/SolidSurfaceCache.h"

#include <algorithm>
#include <cstring>

#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/Surfaces.h"

namespace mastercam {

SolidSurfaceCache::SolidSurfaceCache() = default;
SolidSurfaceCache::~SolidSurfaceCache() = default;

int32_t SolidSurfaceCache::fillSolidSurfaceCache() {
    surfaces_.clear();
    // The switch is global to the host, so its former value is put back as soon as the file is
    // written.
    const uint8_t convert = globals().convert_solids_to_surfaces;
    globals().convert_solids_to_surfaces = 1;
    sld_all_solid_surfs_to_temp_file(false);
    globals().convert_solids_to_surfaces = convert;
    const int count = sld_count_temp_file();
    sld_rewind_temp_file();
    for (int i = 0; i < count; ++i) {
        auto surface = std::make_unique<ent>();
        std::memset(static_cast<void*>(surface.get()), 0, sizeof(ent));
        int32_t solidNumber = 0;
        int32_t faceTag = 0;
        if (!read_next_solid_surf_from_temp_file_with_solid_info(surface.get(), &solidNumber, &faceTag)) {
            // A failed read ends the loop but not the answer: with 10 faces counted and 7 read, 10
            // is returned while size() gives 7.
            break;
        }
        surfaces_.push_back({solidNumber, std::move(surface)});
    }
    return count;
}

void SolidSurfaceCache::clearSolidSurfaceCache() {
    surfaces_.clear();
    sld_close_surf_temp_file();
}

uint32_t SolidSurfaceCache::countCachedFaces(const ent& entity) const {
    if (entity.id != SOLID_ID) {
        return 1;
    }
    return static_cast<uint32_t>(
        std::count_if(surfaces_.begin(), surfaces_.end(),
                      [&](const CachedSurface& s) { return s.solidNumber == entity.number; }));
}

}  // namespace mastercam
