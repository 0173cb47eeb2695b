#pragma once
// Helpers shared by the operation geometry's source files.

#include <cstdint>
#include <memory>
#include <vector>

#include "standins/mastercam/Records.h"

namespace mastercam::detail {

// Reads the entity into `out`; false for a null or unreadable node.
bool readEntity(DB_LIST_ENT* eptr, ent& out);
bool isExcludedSolid(const ent& record);
// A solid that is not excluded.
bool isUsableSolid(const ent& record);
std::unique_ptr<ent> zeroedRecord();
// The operation's toolpath-geometry items; empty when the host has none or fails.
std::vector<ent_tp> getToolpathItems(uint32_t op);
// The faces of a face selection with their marks.
std::vector<sld_face_ref> getItemFaces(const ent_tp& item);
// A face selection of a solid that holds faces.
bool isFaceSelection(const ent_tp& item);

}  // namespace mastercam::detail
