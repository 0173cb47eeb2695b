#pragma once
// The host's entity database as the add-in reads and writes it: entities
// addressed by their database node, in database order, and the association
// records that tie operations to entities.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// Copies the entity of `eptr` into `out`; 0 when read, -1 (and `out`
// unchanged) for a null or unknown node or a read a test made fail.
MCHOST_API int get_ent_from_eptr(DB_LIST_ENT* eptr, ent* out);

// The first node of the database list, null when the database is empty.
MCHOST_API DB_LIST_ENT* db_start();
// The node after `eptr` in database order; null at the end or for an unknown node.
MCHOST_API DB_LIST_ENT* db_next(DB_LIST_ENT* eptr);
// The record a node holds, read in place; null for an unknown node.
MCHOST_API const ent* db_record(DB_LIST_ENT* eptr);

// Looks for the next record from `*cur` on (inclusive) whose flag word holds
// every bit of `flagMask` and whose kind shares a bit with `kindMask`: on
// success copies it into `out`, sets `*prev` to its node, `*cur` to the node
// after it and `*found` to true; at the end of the list `*found` is false.
// Answers 0, or -1 for null arguments.
MCHOST_API int get_ent(DB_LIST_ENT** cur, DB_LIST_ENT** prev, ent* out, int32_t flagMask, int32_t kindMask,
                       bool* found);
// Stores `record` as a new live entity at the end of the database, stamping
// the time; `*eptr` (when given) and the record's own eptr receive its node.
// Associations and operation entities have their own stores: 0 when stored,
// -1 for those kinds, a null record or a store a test made fail.
MCHOST_API int store_ent(ent* record, DB_LIST_ENT** eptr);

// Looks for the next live association record from `*cur` on (inclusive): on
// success copies it into `out`, sets `*prev` to its node, `*cur` to the node
// after it and `*found` to true; at the end of the list `*found` is false.
// `mode` 2 is the only mode. Answers 0, or -1 for null arguments.
MCHOST_API int get_ent_assoc(DB_LIST_ENT** cur, DB_LIST_ENT** prev, ent* out, int mode, bool* found);

// Writes an association record, or an operation's entity (whose operation
// record then becomes the live one), over the live one its eptr names,
// stamping the time; `flag` is not used. 0 when written, -1 for an unknown node, a record
// that is not an association or a write a test made fail.
MCHOST_API int rewrite_ent_assoc(ent* record, bool flag);
// Stores `record` (kind ASSOC_ID) as a new association; `*eptr` receives its
// node. `type` 2 is the only type. Sets `*ok` and answers it.
MCHOST_API bool store_ent_assoc(ent* record, DB_LIST_ENT** eptr, int type, bool* ok);
// Deletes the association record `record` names (by its eptr); `*deleted`
// tells whether one was deleted. The two switches are not used.
MCHOST_API void delete_ent_assoc(ent* record, bool* deleted, bool update, bool redraw);

// Writes any entity record over the live one its eptr names (time stamped).
// 0 when written, -1 otherwise. `mode` is not used.
MCHOST_API int rewrite_ent(ent* record, int mode);
// Stores a new live point entity at `point` on level 0; answers its node, and
// fills `out` (when given) with the stored record. Null when the host refuses.
MCHOST_API DB_LIST_ENT* create_point_ent(const double point[3], ent* out);
// Turns on selection bits in a record (not in the database).
MCHOST_API void sel_bit_turn_on(ent* record, int32_t bits);

}  // namespace mastercam
