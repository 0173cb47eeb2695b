#pragma once
// The host's surfaces and solids as the add-in calls them: toolpath geometry
// of operations, the assignment of solid faces to an operation, the
// solid-surface temporary file, and the triangulators of the surface library
// and the solid modeller. Surfaces and solid faces are triangle meshes here.

#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// The operation's toolpath geometry (its association records of kinds 1 and 4)
// as items in a new array from malloc, which the caller frees with free.
// `buffer` is not used; `*items` is null for none. Sets `*ok`.
MCHOST_API void tp_get_all(int32_t op_idn, ent* buffer, ent_tp** items, int32_t* count, bool* ok, bool flag);

// The items the last completed face edit of the operation left: one face
// selection per solid, in the order the solids were met. Host-owned, valid
// until the next edit of the operation; null when there is none.
MCHOST_API const ent_tp* GetTpSurfList(int32_t op_idn);
// The number of items of a list GetTpSurfList answered; 0 for another pointer.
MCHOST_API int msurf_ent_count(const ent_tp* list);
// Deletes the association records of the items.
MCHOST_API void DeleteToolpathEntities(const std::vector<ent_tp>& items, bool flag);
// Fills `items` with the face selections of every operation; true when there is any.
MCHOST_API bool ResetSolidToolpathAssignments(std::vector<ent_tp>& items);
MCHOST_API void ReassignSolidToolpathAssignments(std::vector<ent_tp>& items, bool flag);

// Face editing of an operation: start (mode 0 replaces the operation's faces,
// mode 4 adds to them), mark faces, take the marked faces, complete. The
// completed edit sets the face lists of the operation's face selections and
// leaves the list GetTpSurfList answers.
MCHOST_API void sld_selectAllEnabled();
MCHOST_API bool sld_start_toolP_surf_edit(int32_t op_idn, int mode);
MCHOST_API void sld_prep_face_for_slice(int a, int32_t* zero, int16_t count, const int32_t* faces, int b);
MCHOST_API void sld_sel_selected_solid_surfs(bool a, bool b);
MCHOST_API bool sld_complete_toolP_surf_edit();

// Copies the faces of a face selection into `faces` (at most `capacity`);
// answers how many the selection has, -1 for an item that is none.
MCHOST_API int sld_toolp_surf_id_to_arr(const ent_tp* item, sld_face_ref* faces, int capacity);
// The face tags of a solid (by its node) and of a body; -1 for an unknown one.
MCHOST_API int PSSolidAskFaces(DB_LIST_ENT* solid, std::vector<int32_t>* faces);
MCHOST_API int PSBodyAskFaces(int32_t body, std::vector<int32_t>* faces);

// What a selection of solid faces by colour takes: faces of live entities of
// the kinds (SOLID_ID), with use_color those whose colour is enabled.
struct sel_mask_type {
    int32_t kind_mask;
    bool use_color;
    bool colors[256];
};
// Selects the faces the mask takes (the selection replaces the last one);
// answers how many. `flag` is not used.
MCHOST_API int sld_select_faces_by_color(const sel_mask_type& mask, bool flag);
// Copies the faces of the last selection by colour into `faces`; answers how
// many, -1 for a null list. `flag` is not used.
MCHOST_API int sld_add_all_color_sel(std::vector<int32_t>* faces, bool flag);

// The solid-surface temporary file: every face of every live solid written
// as a surface (answers how many), its position, rewind, reading the next
// surface with its solid's number and face tag (false at the end), closing.
MCHOST_API int sld_all_solid_surfs_to_temp_file(bool flag);
MCHOST_API int32_t sld_get_temp_file_pos();
MCHOST_API void sld_rewind_temp_file();
MCHOST_API bool read_next_solid_surf_from_temp_file_with_solid_info(ent* surface, int32_t* solid_number,
                                                                    int32_t* face_tag);
MCHOST_API int sld_count_temp_file();
MCHOST_API void sld_close_surf_temp_file();
MCHOST_API void sld_close_chain_temp_file();

// The surface manager dialog on an operation; the stand-in only records the
// call and answers true in `*ok`.
MCHOST_API void surface_manager(int32_t op_idn, void* chain, int mode, int sub, bool* ok);

// Triangulation by the surface library: init_poly_space clears the space the
// arrays live in; generate_surf_triangles answers the surface's triangle count
// (-1 on failure) with three point indices a triangle and three doubles a
// point, both host-owned until the next call.
MCHOST_API void init_poly_space(int mode);
MCHOST_API int generate_surf_triangles(const ent* surface, double tolerance, const int32_t** indices,
                                       const double** points, int32_t* point_count);

// Where the solid modeller puts the triangles it makes.
class MCHOST_API ISldPMTriangleStorage {
public:
    virtual ~ISldPMTriangleStorage();
    virtual bool AddTriangle(const sld_triangle& triangle) = 0;
    virtual void CopyTriangles(std::vector<sld_triangle>& out) const = 0;
};

// Triangulates faces by tag into `storage`; false for an unknown face or a
// failure. `transform` is not used (null).
MCHOST_API bool PsGenerateTriangles(const std::vector<int32_t>& faces, double tolerance,
                                    const double* transform, ISldPMTriangleStorage* storage);

}  // namespace mastercam
