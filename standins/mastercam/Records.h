#pragma once
// The host's fixed-size records, shared by the host and the add-in. Offsets
// are part of what both sides rely on: every field is pinned below with a
// static_assert. Texts are UTF-16 arrays, zero-terminated when shorter than
// the array. Integers and reals are little-endian; a bool byte is 1 for true.
//
// Byte ranges named `addin_<offset>` belong to the add-in: the host never reads
// or writes them for a C-hook operation, the add-in keeps its data block there.
// Ranges named `unused_<offset>` are free for host fields still to come; a new
// field takes its bytes from one of them and gets its own static_assert.

#include <cstddef>
#include <cstdint>

namespace mastercam {

// A node of the host's entity database; opaque to the add-in, which only
// passes it back to the host.
struct DB_LIST_ENT;

// Operation types the add-in tells apart.
constexpr int16_t OP_TYPE_TWO = 2;
constexpr int16_t OP_TYPE_CHOOK = 16;         // an operation owned by a C-hook library
constexpr int16_t OP_TYPE_STOCK_MODEL = 139;  // a stock model

// Entity kinds of the entity database (the kind word of an ent record).
constexpr int32_t P_ID = 1;           // point
constexpr int32_t L_ID = 2;           // line
constexpr int32_t A_ID = 4;           // arc
constexpr int32_t S_ID = 8;           // parametric spline
constexpr int32_t NB_ID = 128;        // NURBS curve
constexpr int32_t SURF_ID = 256;      // surface
constexpr int32_t ASSOC_ID = 0x4000;  // association record
constexpr int32_t SOLID_ID = 0x10000;
constexpr int32_t ENT_OPERATION = 0x20000;  // an operation's own entity, holding a copy of the record
constexpr int32_t TEXT_ID = 0x40000;        // a text that an add-in keeps for one of its operations
constexpr int32_t TP_FACES_ID = 0x100000;   // toolpath geometry: a selection of faces of one solid

// Flag word bits of an ent record.
constexpr int32_t ENT_LIVE = 1;
constexpr int32_t ENT_SKIP = 0x100;  // database walkers pass over the record

// Selection bit of the sel word: the entity is selected.
constexpr int32_t SEL_BIT_SELECTED = 4;

// Association kinds.
constexpr int16_t ASSOC_ENTITY = 1;       // a single entity of the operation
constexpr int16_t ASSOC_TP_GEOMETRY = 4;  // a drive or check surface or solid
constexpr int16_t ASSOC_CHAIN_HEADER = 6;
constexpr int16_t ASSOC_CHAIN_MEMBER = 7;
constexpr int16_t ASSOC_OPERATION_LINK = 21;  // the operation's link to its own entity

// The tool block of an operation, also the classic tool record of the host's
// tool table (2,048 bytes). The fields from `layout` on came later: a record
// written before them holds zeros there, `layout` 0, and its reader takes
// none of them.
struct tp_tool {
    int32_t tool_no;
    int16_t type;          // host tool code
    int16_t flutes;        // number of flutes
    int16_t material;      // host material code
    int16_t coolant;       // coolant mode: 8 per channel, 16, 32, 64 the classic coolants
    uint8_t metric;        // 1 millimetres, 0 inches
    uint8_t profile_kind;  // 2: the profile is taken from geometry
    int16_t reserved_14;
    int32_t slot;
    int32_t dia_off;  // diameter offset number
    int32_t len_off;  // length offset number
    int32_t profile_ref;
    double dia;
    double crad;  // corner radius
    double thread_pitch;
    double taper_angle;  // degrees
    double feed;
    double plunge;
    double retract;
    int32_t rpm;
    int32_t rpm_extra;  // host companion of the spindle speed, kept per operation
    char16_t name[120];
    char16_t holder_text[261];
    uint8_t layout;  // CLASSIC_LAYOUT_EXTENDED: the fields below are filled
    uint8_t reserved_859;
    int16_t capability;     // 0 finishing and roughing, 1 roughing, 2 finishing
    int16_t spindle_dir;    // 0 clockwise
    double min_dia;         // smallest hole the tool may enter
    double radial_step[2];  // maximum radial steps
    double axial_step[2];   // maximum axial steps, per cent of the diameter
    double flute_len;
    double shoulder_len;
    double body_len;
    double shaft_dia;
    double holder_len;  // a plain holder when the chuck text names none
    double holder_dia;
    uint8_t unused_952[72];
    char16_t product_id[240];
    char chuck_text[240];  // may hold a holder definition "$holder{...}"
    uint8_t unused_1744[304];
};

// The value of tp_tool::layout in a record that fills the later fields.
constexpr uint8_t CLASSIC_LAYOUT_EXTENDED = 1;

// A plane block of an operation record (tool plane, construction plane, WCS).
struct op_plane {
    uint8_t set;  // 1 when the block holds a plane
    uint8_t reserved_1[7];
    double m[9];           // orientation, rows in order
    double origin[3];      // world coordinates
    int16_t plane_number;  // a named plane's number; 0 for a standard view
    int16_t work_offset;   // -1 none; kept in the tool plane block only
    uint8_t reserved_108[4];
};

// A plane of the part as the host converts it for callers.
struct view_ent {
    int16_t plane_number;  // the key of a named plane; 0 or less for a standard view
    uint8_t reserved_2[6];
    double m[9];  // rows in order
    double origin[3];
    int16_t display_number;  // the view number the plane is shown as
    char16_t name[80];
    uint8_t reserved_266[6];
};

// One operation of the host's operation database (12,104 bytes).
struct operation {
    int32_t op_idn;  // the identifier; 0 in a record the host has not placed yet
    int16_t opcode;  // the operation type
    int16_t reserved_6;
    DB_LIST_ENT* eptr;  // the operation's own entity
    int32_t op_group;
    int32_t tl_slot;  // the tool's slot in the host tool table; 0 none
    int32_t nci_start;
    int32_t nci_end;
    int32_t link_flag;
    int32_t chain_word;  // host chaining state; cleared when every chain is removed
    int32_t program_number;
    int32_t seq_start;
    int32_t seq_inc;
    int32_t holder_idn;
    uint8_t dirty;
    uint8_t selected;
    uint8_t toolpath_written;
    uint8_t option_flag;
    uint8_t option_flag2;
    uint8_t toolpath_option;
    uint8_t linking_option;
    uint8_t rest_kind;
    uint8_t hook_flag_on;
    uint8_t hook_flag_off;
    uint8_t host_state_bytes[3];  // host bookkeeping; with toolpath_written the bytes a new record clears
    uint8_t reserved_69[3];
    int16_t host_state_word;
    int16_t reserved_74;
    int32_t rest_source;  // stock-model operation machined for rest material
    int64_t host_state_times[2];
    int64_t host_pair[2];
    char16_t comment[120];
    int16_t comment_code;  // host code that follows the comment
    int16_t reserved_354[3];
    char16_t name[60];
    union {
        char16_t hook_file[40];  // C-hook library of a C-hook operation
        double stock_max[2];     // what a stock-model operation keeps in the same bytes
    };
    char16_t hook_names[8][20];  // entry points of the C-hook library, by kind
    char16_t nci_file[260];
    char16_t param_text[260];
    uint8_t filter_on;
    uint8_t reserved_1921[7];
    double filter_values[3];
    int16_t filter_count;
    uint8_t filter_options[4];
    uint8_t reserved_1958[18];
    uint8_t addin_1976[128];
    double start_point[3];
    uint8_t start_point_set;
    uint8_t reserved_2129[23];
    uint8_t addin_2152[6];
    uint8_t reserved_2158[2];
    uint8_t misc_flag;
    uint8_t reserved_2161[3];
    int32_t misc_integers[10];
    uint8_t reserved_2204[4];
    double misc_reals[10];
    int16_t coolant_values[20];
    uint8_t coolant_on;  // 1 when any coolant value is non-zero
    uint8_t reserved_2329[7];
    op_plane tool_plane;
    op_plane construction_plane;
    op_plane wcs;
    uint8_t unused_2672[144];
    uint8_t addin_2816[64];
    uint8_t addin_2880[40];
    uint8_t unused_2920[32];
    uint8_t addin_2952[168];
    uint8_t unused_3120[40];
    uint8_t addin_3160[96];
    uint8_t unused_3256[608];
    uint8_t addin_3864[128];
    uint8_t reserved_3992[8];
    tp_tool tool;
    uint8_t unused_6048[176];
    uint8_t addin_6224[470];
    uint8_t unused_6694[42];
    uint8_t addin_6736[147];
    uint8_t unused_6883[297];
    uint8_t addin_7180[3000];
    uint8_t unused_10180[1924];
};

// An association record: ties an operation to database entities. A chain is
// one header and its members, all with the chain's number.
struct ent_assoc {
    int32_t op_idn;  // the owning operation
    int16_t kind;    // ASSOC_*
    uint8_t reserved_86;
    char role;  // chain header: role letter of the chain (byte 87 of the record)
    uint32_t chain_number;
    int32_t entity_count;  // chain header: number of member entities
    uint8_t closed;        // chain header
    uint8_t point;         // chain header: the chain is a single point
    uint8_t reversed;      // chain member: traversed against the entity's own direction
    uint8_t reserved_99;
    int16_t check;  // toolpath geometry: 2 check, 0 drive
    int16_t reserved_102;
    int32_t target_kind;  // kind of the entity eptr names
    int32_t target_number;
    DB_LIST_ENT* eptr;    // the associated entity (a chain member's geometry)
    DB_LIST_ENT* header;  // chain member: its chain's header record
    char16_t name[80];    // chain header: the chain's name
    int64_t reserved_words[2];
    int16_t item_class;  // toolpath geometry: TP_CLASS_*
    int16_t face_count;  // a face selection: number of faces
    int32_t face_list;   // a face selection: the host's list of its faces
};

// Classes of toolpath-geometry items.
constexpr int16_t TP_CLASS_ENTITY = 1;  // one entity
constexpr int16_t TP_CLASS_FACES = 2;   // a selection of faces of one solid

// A toolpath-geometry item of an operation as tp_get_all and GetTpSurfList
// hand it out (1,672 bytes): one association record of the operation.
struct ent_tp {
    DB_LIST_ENT* assoc;  // the association record; null for an item not stored yet
    int32_t op_idn;
    int16_t item_class;  // TP_CLASS_*
    int16_t role;        // the association kind: ASSOC_TP_GEOMETRY for toolpath geometry
    int32_t ent_kind;    // kind of the entity: SURF_ID, SOLID_ID, or TP_FACES_ID for a face selection
    int32_t ent_number;
    DB_LIST_ENT* eptr;  // the entity; the solid of a face selection
    int16_t face_count;
    int16_t flag;       // 2 check geometry, 0 drive geometry; bit 4 is a work mark of the caller
    int32_t face_list;  // a face selection: the host's list of its faces
    uint8_t reserved_40[1632];
};

// One face of a face selection: the face's tag and its mark (2 check, 0 drive).
struct sld_face_ref {
    int32_t tag;
    int16_t check;
    int16_t reserved_6;
};

// A triangle of the solid modeller: three corners of three doubles (72 bytes).
struct sld_triangle {
    double pt[3][3];
};

// A surface: its triangle mesh and the box of its points. A surface read from
// the solid-surface temporary file is one face of a solid and names it.
struct surf_ent {
    int32_t mesh;          // the host's mesh
    int32_t solid_number;  // a solid's face: the solid's entity number
    int32_t face_tag;      // a solid's face: the face's tag
    int32_t reserved_12;
    double reserved_16[4];
    double box[2][3];  // minimum and maximum corner (SURF_BOX_OFFSET)
};

// A solid: its body (the modeller's faces) and the box of its faces.
constexpr uint8_t SOLID_EXCLUDED = 4;  // the solid's state byte: left out of toolpath geometry
struct solid_ent {
    int32_t body;
    uint8_t state;
    uint8_t reserved_5[19];
    double box[2][3];  // minimum and maximum corner, 24 bytes before a surface's (SOLID_BOX_OFFSET)
};

// A text entity (TEXT_ID): the text an add-in keeps for its operation `op_idn`.
struct text_ent {
    int32_t op_idn;
    uint8_t reserved_84[20];
    int16_t field;       // 0 for an operation's text
    char16_t text[520];  // zero-terminated when shorter
};

// Geometry of the curve kinds. Points are world coordinates unless said.
struct point_ent {
    double pt[3];
};
struct line_ent {
    double e1[3];
    double e2[3];
};
// A circular arc in the plane of its view: centre in view coordinates, angles
// in radians counter-clockwise in that plane; the end points are stored in
// world coordinates.
struct arc_ent {
    double c[3];
    double r;
    double sa;  // start angle
    double sw;  // signed sweep
    int16_t view;
    uint8_t reserved_50[6];
    double ep1[3];
    double ep2[3];
};
// A parametric cubic spline: `pieces` cubics splitting [t0, t1] evenly, each
// a + b u + c u^2 + d u^3 per coordinate in the piece's u from 0 to 1.
constexpr int32_t SPLINE_MAX_PIECES = 120;
struct spline_ent {
    double t0;
    double t1;
    double max_curvature;  // bound of the curvature along the curve
    int32_t pieces;
    int32_t reserved_28;
    double coef[SPLINE_MAX_PIECES][4][3];
};
// A NURBS curve: control points with weights and a knot vector of
// count + degree + 1 values; parameter range [knots[degree], knots[count]].
constexpr int32_t NURBS_MAX_POINTS = 256;
constexpr int32_t NURBS_MAX_DEGREE = 15;
struct nurbs_ent {
    int32_t degree;
    int32_t count;
    double points[NURBS_MAX_POINTS][4];  // x, y, z, weight
    double knots[NURBS_MAX_POINTS + NURBS_MAX_DEGREE + 1];
};

// One entity of the host's entity database (12,208 bytes): a common header and
// the kind's data from offset 80.
struct ent {
    DB_LIST_ENT* eptr;  // the entity's own node
    int32_t id;         // the kind
    int32_t flags;      // 1 live
    int32_t number;
    int32_t level;
    int32_t time_stamp;  // seconds since 1970 of the last write
    int32_t sel;         // selection bits
    int32_t color;
    int32_t sel_b;  // the second set of selection bits
    uint8_t unused_40[40];
    union {
        operation op;  // ENT_OPERATION
        ent_assoc tp;  // ASSOC_ID
        point_ent pt;
        line_ent ln;
        arc_ent ar;
        spline_ent sp;
        nurbs_ent nb;
        text_ent tx;  // TEXT_ID
        surf_ent srf;
        solid_ent sld;
        uint8_t data[12128];
    };
};

// Where a surface keeps its bounding box in the kind data: the minimum corner
// (three reals), then the maximum corner. A solid keeps its box 24 bytes earlier.
constexpr size_t SURF_BOX_OFFSET = 48;
constexpr size_t SOLID_BOX_OFFSET = SURF_BOX_OFFSET - 24;

// The host's chain lists (chain_manager mode 10): one CHAIN per chain of the
// operation, each with its members in order. The host owns them.
struct CHAIN_ENT {
    DB_LIST_ENT* e_ptr;  // the member's geometry entity
    DB_LIST_ENT* assoc;  // the member's association record
    int16_t dir;         // non-zero: reversed
    CHAIN_ENT* next;
};
struct CHAIN {
    uint8_t closed;
    CHAIN* next;
    CHAIN_ENT* start;
};

// What chain_manager is asked to do.
struct chain_manager_info {
    int32_t op_idn;
    int16_t mode;         // CHAIN_MODE_*
    int32_t first_chain;  // mode 2: chain numbers to remove; both 0 = all
    int32_t last_chain;
    CHAIN* chains;  // mode 10: the first chain of the operation's list, or null
};

// One record of the host's binary NCI file (6,368 bytes): a header and the
// fields of its code. One layout serves the writer and the reader: fields lie
// at their natural alignment after the 24-byte header; marks are 32-bit.
constexpr int16_t NCI_RAPID = 0;
constexpr int16_t NCI_LINEAR = 1;
constexpr int16_t NCI_ARC_CW = 2;
constexpr int16_t NCI_ARC_CCW = 3;
constexpr int16_t NCI_DWELL = 4;
constexpr int16_t NCI_FIVE_AXIS = 11;
constexpr int16_t NCI_CYCLE_END = 80;
constexpr int16_t NCI_CYCLE = 81;
constexpr int16_t NCI_CYCLE_REPEAT = 100;
constexpr int16_t NCI_TOOL_CHANGE_FIRST = 1000;
constexpr int16_t NCI_TOOL_CHANGE = 1001;
constexpr int16_t NCI_TOOL_CHANGE_LAST = 1002;
constexpr int16_t NCI_CANCEL_CYCLE = 1003;
constexpr int16_t NCI_COMMENT = 1008;  // a comment text
constexpr int16_t NCI_MISC_REALS = 1011;
constexpr int16_t NCI_MISC_INTEGERS = 1012;
constexpr int16_t NCI_MACHINE_KIND = 1013;
constexpr int16_t NCI_PLANE_MATRIX = 1014;
constexpr int16_t NCI_CYCLE_UNIT = 1016;  // the unit of later cycles: non-zero millimetres
constexpr int16_t NCI_PARAMETER = 10000;
constexpr int16_t NCI_TOOL_COMMENT = 20001;
constexpr int16_t NCI_TOOL_VENDOR = 20002;
constexpr int16_t NCI_TOOL_CHUCK = 20003;
constexpr int16_t NCI_TOOL = 20004;
constexpr int16_t NCI_TOOL_VALUE = 20006;
constexpr int16_t NCI_TOOL_DIMENSIONS = 20007;
constexpr int16_t NCI_CLEAR = -2;        // start or clear an operation's section
constexpr int16_t NCI_CLOSE = -3;        // close the section
constexpr int16_t NCI_FIRST_POINT = -4;  // start block: the first position
constexpr int16_t NCI_LAST_POINT = -5;   // closing block: the last position
constexpr int16_t NCI_START_MARK = -6;   // start block; a feed move's start request
constexpr int16_t NCI_END_MARK = -7;     // closing block; a feed move's end request
constexpr int16_t NCI_MOVEMENT_TYPE = -11;

// NCI_RAPID, NCI_LINEAR.
struct nci_move {
    int16_t compensation;  // 0, 41 left, 42 right, 140 cancel
    uint8_t reserved_26[6];
    double end[3];
    double feed;
    int32_t marks;  // bit 0 start of a cut, bit 1 end
};
// NCI_ARC_CW, NCI_ARC_CCW: points in plane coordinates (XY x,y,z; YZ y,z,x;
// XZ x,z,-y).
struct nci_arc {
    int16_t plane;  // 0 XY, 1 YZ, 2 XZ
    int16_t compensation;
    uint8_t reserved_28[4];
    double end[3];
    double center[3];
    double feed;
    int32_t marks;
    uint8_t full_circle;
};
struct nci_dwell {
    double time;
    double reserved_32;
};
// NCI_FIVE_AXIS: feed -2.0 for a rapid.
struct nci_five_axis {
    double tip[3];
    double tip_plus_axis[3];
    double feed;
    int16_t mark;  // 12 start, 22 inside, 32 end, 42 outside a cut
    uint8_t reserved_82[2];
    int32_t marks;
    double axis[3];  // unit
};
// NCI_CYCLE: heights h1..h3 give the reader clearance s - (h1 - h2) and top
// s - (h1 - h3) for the start position's height s.
struct nci_cycle {
    int16_t type;
    uint8_t reserved_26[6];
    double hole[3];
    double dwell;
    double feed;
    double first_peck;
    double subsequent_peck;
    double peck_clearance;
    double retract_amount;
    double heights[3];
    double shift;
    double start[3];
    int16_t left_hand;
};
// NCI_CYCLE_REPEAT: the cycle again at another hole.
struct nci_cycle_repeat {
    double hole[3];
    double dwell;
    double feed;
    double start[3];
    int16_t left_hand;
    uint8_t reserved_90[6];
    double third_height;
};
// NCI_TOOL_CHANGE_FIRST, NCI_TOOL_CHANGE, NCI_TOOL_CHANGE_LAST.
struct nci_tool_change {
    int32_t program;
    int32_t sequence_start;
    int32_t sequence_increment;
    int32_t tool_number;
    int32_t diameter_offset;
    int32_t length_offset;
    int16_t reserved_48;
    uint8_t reserved_50[6];
    int32_t spindle_speed;  // its sign is the direction
    uint8_t reserved_60[4];
    double feed;
    int16_t coolant;  // host coolant mode
    uint8_t reserved_74[6];
    double position[3];
    double start_point[3];
    int16_t reserved_128;
    uint8_t reserved_130[6];
    double reserved_136;
};
struct nci_machine_kind {
    int16_t kind;  // 0 milling, 1 turning
    uint8_t reserved_26[6];
    double values[3];
};
// NCI_PARAMETER.
struct nci_parameter {
    int32_t number;  // the parameter number less 10000
    char text[80];   // narrow, zero-terminated
};
// NCI_TOOL.
struct nci_tool {
    int32_t number;
    int16_t host_type;
    uint8_t reserved_30[2];
    double diameter;
    double corner_radius;
    double taper;
    int32_t diameter_offset;
    int32_t length_offset;
    int32_t spindle_speed;
    int16_t coolant;
    int16_t value_70;
};
struct nci_tool_dimensions {
    double values[6];
    int16_t flag;
};
// NCI_CLEAR.
struct nci_clear {
    uint8_t one;
    uint8_t reserved_25[3];
    int32_t op_idn;
    int16_t kind;  // 16
};
// NCI_FIRST_POINT, NCI_START_MARK, NCI_END_MARK, NCI_LAST_POINT, NCI_CLOSE.
struct nci_point {
    int32_t op_idn;
    uint8_t reserved_28[4];
    double point[3];
};
struct nci_movement_type {
    int32_t code;
    uint8_t reserved_28[4];
    double reserved_32;
    int32_t reserved_40;
};

struct nci_bin {
    int16_t code;
    int16_t reserved_2;
    int32_t op_idn;
    int64_t position;  // where the host read the record; -1 ends a section
    uint8_t section;   // 0 milling, 1 turning
    uint8_t reserved_17[7];
    union {
        nci_move move;
        nci_arc arc;
        nci_dwell dwell;
        nci_five_axis five_axis;
        nci_cycle cycle;
        nci_cycle_repeat cycle_repeat;
        nci_tool_change tool_change;
        double reals[10];      // NCI_MISC_REALS; 3x3 matrices by rows (NCI_PLANE_MATRIX ...)
        int32_t integers[10];  // NCI_MISC_INTEGERS
        int16_t flag;          // NCI_CYCLE_UNIT, NCI_TOOL_VALUE
        nci_machine_kind machine_kind;
        char16_t comment[3172];  // NCI_COMMENT, zero-terminated
        nci_parameter parameter;
        char tool_text[241];  // NCI_TOOL_COMMENT ... NCI_TOOL_CHUCK, zero-terminated
        nci_tool tool;
        nci_tool_dimensions tool_dimensions;
        nci_clear clear;
        nci_point point;
        nci_movement_type movement_type;
        uint8_t data[6344];
    };
};

// A machine group: the machine, the tool numbering switches and the stock.
constexpr int32_t STOCK_BOX = 0;
constexpr int32_t STOCK_CYLINDER = 1;
constexpr int32_t STOCK_SOLID = 2;
constexpr int32_t STOCK_FILE = 3;
struct op_group {
    int32_t machine_id;       // for OMgetOpMachine
    int32_t next_free_tool;   // non-zero: a library tool gets the next free tool number
    int32_t feeds_from_tool;  // non-zero: a new tool's feeds and speeds go into the parameters
    int32_t group_id;
    double stock_size[3];     // box: X, Y, Z; cylinder: diameter, length
    double cylinder_base[3];  // base point of a cylinder stock
    int32_t stock_kind;       // STOCK_*
    int32_t stock_solid;      // entity number of a solid stock; 0 or less none
    int32_t cylinder_axis;
    char16_t stock_file[260];  // STL file of a file stock
    uint8_t reserved_596[4];
    double outline[24][3];  // the stock's outline points
    uint8_t machine_kind;
    uint8_t reserved_1177[7];
};

// A machine definition (9,088 bytes); its control is named by a reference.
struct cnc_machine_type {
    int32_t machine_id;
    int32_t control_ref;
    char16_t name[80];
    uint8_t reserved_168[8920];
};

// The NC path settings of a control definition.
struct nc_path_ctrl {
    int16_t offsets_from_tool;    // 0: offset numbers are derived from the tool number
    int16_t length_offset_add;    // added to the tool number for the length offset
    int16_t diameter_offset_add;  // added to the tool number for the diameter offset
    int16_t reserved_6;
};

// A control definition's kind.
struct control_type {
    int16_t kind;
    int16_t reserved_2;
};

// The host's version record; the add-in reads bytes 2, 3 and 6.
struct version_header {
    uint8_t reserved_0[2];
    uint8_t major;
    uint8_t minor;
    uint8_t reserved_4[2];
    uint8_t release;
    uint8_t reserved_7;
};

// Nodes of the lists that list_manager hands out (kind 1 operations, kind 3 tools).
struct op_list {
    operation op;
    op_list* next;
};
struct tool_list {
    tp_tool tool;
    tool_list* next;
};

static_assert(sizeof(tp_tool) == 2048);
static_assert(offsetof(tp_tool, type) == 4 && offsetof(tp_tool, flutes) == 6);
static_assert(offsetof(tp_tool, material) == 8 && offsetof(tp_tool, coolant) == 10);
static_assert(offsetof(tp_tool, metric) == 12 && offsetof(tp_tool, profile_kind) == 13);
static_assert(offsetof(tp_tool, slot) == 16 && offsetof(tp_tool, dia_off) == 20);
static_assert(offsetof(tp_tool, len_off) == 24 && offsetof(tp_tool, profile_ref) == 28);
static_assert(offsetof(tp_tool, dia) == 32 && offsetof(tp_tool, crad) == 40);
static_assert(offsetof(tp_tool, thread_pitch) == 48 && offsetof(tp_tool, taper_angle) == 56);
static_assert(offsetof(tp_tool, feed) == 64 && offsetof(tp_tool, plunge) == 72);
static_assert(offsetof(tp_tool, retract) == 80 && offsetof(tp_tool, rpm) == 88);
static_assert(offsetof(tp_tool, rpm_extra) == 92 && offsetof(tp_tool, name) == 96);
static_assert(offsetof(tp_tool, holder_text) == 336 && offsetof(tp_tool, layout) == 858);
static_assert(offsetof(tp_tool, capability) == 860 && offsetof(tp_tool, spindle_dir) == 862);
static_assert(offsetof(tp_tool, min_dia) == 864 && offsetof(tp_tool, radial_step) == 872);
static_assert(offsetof(tp_tool, axial_step) == 888 && offsetof(tp_tool, flute_len) == 904);
static_assert(offsetof(tp_tool, shoulder_len) == 912 && offsetof(tp_tool, body_len) == 920);
static_assert(offsetof(tp_tool, shaft_dia) == 928 && offsetof(tp_tool, holder_len) == 936);
static_assert(offsetof(tp_tool, holder_dia) == 944 && offsetof(tp_tool, unused_952) == 952);
static_assert(offsetof(tp_tool, product_id) == 1024 && offsetof(tp_tool, chuck_text) == 1504);
static_assert(offsetof(tp_tool, unused_1744) == 1744);

static_assert(sizeof(operation) == 12104);
static_assert(offsetof(operation, opcode) == 4 && offsetof(operation, eptr) == 8);
static_assert(offsetof(operation, op_group) == 16 && offsetof(operation, tl_slot) == 20);
static_assert(offsetof(operation, nci_start) == 24 && offsetof(operation, nci_end) == 28);
static_assert(offsetof(operation, link_flag) == 32 && offsetof(operation, chain_word) == 36);
static_assert(offsetof(operation, program_number) == 40 && offsetof(operation, seq_start) == 44);
static_assert(offsetof(operation, seq_inc) == 48 && offsetof(operation, holder_idn) == 52);
static_assert(offsetof(operation, rest_source) == 76);
static_assert(offsetof(operation, dirty) == 56 && offsetof(operation, rest_kind) == 63);
static_assert(offsetof(operation, hook_flag_on) == 64 && offsetof(operation, host_state_bytes) == 66);
static_assert(offsetof(operation, host_state_word) == 72 && offsetof(operation, host_state_times) == 80);
static_assert(offsetof(operation, host_pair) == 96 && offsetof(operation, comment) == 112);
static_assert(offsetof(operation, comment_code) == 352 && offsetof(operation, name) == 360);
static_assert(offsetof(operation, hook_file) == 480 && offsetof(operation, stock_max) == 480);
static_assert(offsetof(operation, hook_names) == 560 && offsetof(operation, nci_file) == 880);
static_assert(offsetof(operation, param_text) == 1400 && offsetof(operation, filter_on) == 1920);
static_assert(offsetof(operation, filter_values) == 1928 && offsetof(operation, filter_count) == 1952);
static_assert(offsetof(operation, filter_options) == 1954);
static_assert(offsetof(operation, addin_1976) == 1976 && offsetof(operation, start_point) == 2104);
static_assert(offsetof(operation, start_point_set) == 2128 && offsetof(operation, addin_2152) == 2152);
static_assert(offsetof(operation, misc_flag) == 2160 && offsetof(operation, misc_integers) == 2164);
static_assert(offsetof(operation, misc_reals) == 2208 && offsetof(operation, coolant_values) == 2288);
static_assert(offsetof(operation, coolant_on) == 2328 && offsetof(operation, tool_plane) == 2336);
static_assert(offsetof(operation, construction_plane) == 2448 && offsetof(operation, wcs) == 2560);
static_assert(offsetof(operation, unused_2672) == 2672);
static_assert(offsetof(operation, addin_2816) == 2816 && offsetof(operation, addin_2880) == 2880);
static_assert(offsetof(operation, addin_2952) == 2952 && offsetof(operation, addin_3160) == 3160);
static_assert(offsetof(operation, addin_3864) == 3864 && offsetof(operation, tool) == 4000);
static_assert(offsetof(operation, unused_6048) == 6048);
static_assert(offsetof(operation, addin_6224) == 6224 && offsetof(operation, addin_6736) == 6736);
static_assert(offsetof(operation, addin_7180) == 7180 && offsetof(operation, unused_10180) == 10180);

static_assert(sizeof(ent) == 12208);
static_assert(offsetof(ent, id) == 8 && offsetof(ent, flags) == 12 && offsetof(ent, time_stamp) == 24);
static_assert(offsetof(ent, op) == 80 && offsetof(ent, data) == 80);
static_assert(offsetof(ent, sel) == 28 && offsetof(ent, sel_b) == 36);

static_assert(offsetof(ent_assoc, kind) == 4 && offsetof(ent_assoc, role) == 7);
static_assert(offsetof(ent, tp) + offsetof(ent_assoc, role) == 87);
static_assert(offsetof(ent_assoc, chain_number) == 8 && offsetof(ent_assoc, entity_count) == 12);
static_assert(offsetof(ent_assoc, closed) == 16 && offsetof(ent_assoc, point) == 17);
static_assert(offsetof(ent_assoc, reversed) == 18 && offsetof(ent_assoc, check) == 20);
static_assert(offsetof(ent_assoc, target_kind) == 24 && offsetof(ent_assoc, target_number) == 28);
static_assert(offsetof(ent_assoc, eptr) == 32 && offsetof(ent_assoc, header) == 40);
static_assert(offsetof(ent, tx) + offsetof(text_ent, op_idn) == 80);
static_assert(offsetof(ent, tx) + offsetof(text_ent, field) == 104);
static_assert(offsetof(ent, tx) + offsetof(text_ent, text) == 106);
static_assert(offsetof(ent_assoc, name) == 48 && offsetof(ent_assoc, reserved_words) == 208);
static_assert(offsetof(ent_assoc, item_class) == 224 && offsetof(ent_assoc, face_list) == 228);
static_assert(sizeof(ent_tp) == 1672 && offsetof(ent_tp, eptr) == 24 && offsetof(ent_tp, face_count) == 32);
static_assert(offsetof(ent_tp, flag) == 34 && offsetof(ent_tp, face_list) == 36);
static_assert(sizeof(sld_face_ref) == 8 && sizeof(sld_triangle) == 72);
static_assert(offsetof(surf_ent, box) == SURF_BOX_OFFSET && offsetof(solid_ent, box) == SOLID_BOX_OFFSET);
static_assert(offsetof(solid_ent, state) == 4);
static_assert(offsetof(arc_ent, r) == 24 && offsetof(arc_ent, sw) == 40 && offsetof(arc_ent, view) == 48);
static_assert(offsetof(arc_ent, ep1) == 56 && offsetof(arc_ent, ep2) == 80);
static_assert(offsetof(spline_ent, pieces) == 24 && offsetof(spline_ent, coef) == 32);
static_assert(offsetof(nurbs_ent, points) == 8 && sizeof(nurbs_ent) <= 12128);
static_assert(sizeof(spline_ent) <= 12128);

static_assert(sizeof(op_plane) == 112 && offsetof(op_plane, m) == 8 && offsetof(op_plane, origin) == 80);
static_assert(offsetof(op_plane, plane_number) == 104 && offsetof(op_plane, work_offset) == 106);
static_assert(sizeof(view_ent) == 272 && offsetof(view_ent, m) == 8 && offsetof(view_ent, origin) == 80);
static_assert(offsetof(view_ent, display_number) == 104 && offsetof(view_ent, name) == 106);

static_assert(offsetof(op_group, feeds_from_tool) == 8 && offsetof(op_group, stock_size) == 16);
static_assert(offsetof(op_group, cylinder_base) == 40 && offsetof(op_group, stock_kind) == 64);
static_assert(offsetof(op_group, stock_solid) == 68 && offsetof(op_group, cylinder_axis) == 72);
static_assert(offsetof(op_group, stock_file) == 76 && offsetof(op_group, outline) == 600);
static_assert(offsetof(op_group, machine_kind) == 1176 && sizeof(op_group) == 1184);
static_assert(sizeof(cnc_machine_type) == 9088 && offsetof(cnc_machine_type, control_ref) == 4);
static_assert(sizeof(nc_path_ctrl) == 8 && offsetof(nc_path_ctrl, diameter_offset_add) == 4);
static_assert(sizeof(control_type) == 4);

static_assert(sizeof(nci_bin) == 6368 && offsetof(nci_bin, op_idn) == 4 && offsetof(nci_bin, position) == 8);
static_assert(offsetof(nci_bin, section) == 16 && offsetof(nci_bin, data) == 24);
static_assert(offsetof(nci_bin, move.compensation) == 24 && offsetof(nci_bin, move.end) == 32);
static_assert(offsetof(nci_bin, move.feed) == 56 && offsetof(nci_bin, move.marks) == 64);
static_assert(offsetof(nci_bin, arc.compensation) == 26 && offsetof(nci_bin, arc.end) == 32);
static_assert(offsetof(nci_bin, arc.center) == 56 && offsetof(nci_bin, arc.feed) == 80);
static_assert(offsetof(nci_bin, arc.marks) == 88 && offsetof(nci_bin, arc.full_circle) == 92);
static_assert(offsetof(nci_bin, dwell.time) == 24 && offsetof(nci_bin, dwell.reserved_32) == 32);
static_assert(offsetof(nci_bin, five_axis.tip_plus_axis) == 48 && offsetof(nci_bin, five_axis.feed) == 72);
static_assert(offsetof(nci_bin, five_axis.mark) == 80 && offsetof(nci_bin, five_axis.marks) == 84);
static_assert(offsetof(nci_bin, five_axis.axis) == 88);
static_assert(offsetof(nci_bin, cycle.hole) == 32 && offsetof(nci_bin, cycle.dwell) == 56);
static_assert(offsetof(nci_bin, cycle.feed) == 64 && offsetof(nci_bin, cycle.first_peck) == 72);
static_assert(offsetof(nci_bin, cycle.subsequent_peck) == 80 &&
              offsetof(nci_bin, cycle.peck_clearance) == 88);
static_assert(offsetof(nci_bin, cycle.retract_amount) == 96 && offsetof(nci_bin, cycle.heights) == 104);
static_assert(offsetof(nci_bin, cycle.shift) == 128 && offsetof(nci_bin, cycle.start) == 136);
static_assert(offsetof(nci_bin, cycle.left_hand) == 160);
static_assert(offsetof(nci_bin, cycle_repeat.dwell) == 48 && offsetof(nci_bin, cycle_repeat.feed) == 56);
static_assert(offsetof(nci_bin, cycle_repeat.start) == 64 && offsetof(nci_bin, cycle_repeat.left_hand) == 88);
static_assert(offsetof(nci_bin, cycle_repeat.third_height) == 96);
static_assert(offsetof(nci_bin, tool_change.sequence_start) == 28);
static_assert(offsetof(nci_bin, tool_change.tool_number) == 36);
static_assert(offsetof(nci_bin, tool_change.length_offset) == 44);
static_assert(offsetof(nci_bin, tool_change.reserved_48) == 48);
static_assert(offsetof(nci_bin, tool_change.spindle_speed) == 56 &&
              offsetof(nci_bin, tool_change.feed) == 64);
static_assert(offsetof(nci_bin, tool_change.coolant) == 72 && offsetof(nci_bin, tool_change.position) == 80);
static_assert(offsetof(nci_bin, tool_change.start_point) == 104);
static_assert(offsetof(nci_bin, tool_change.reserved_128) == 128);
static_assert(offsetof(nci_bin, tool_change.reserved_136) == 136);
static_assert(offsetof(nci_bin, machine_kind.values) == 32);
static_assert(offsetof(nci_bin, parameter.number) == 24 && offsetof(nci_bin, parameter.text) == 28);
static_assert(offsetof(nci_bin, tool.host_type) == 28 && offsetof(nci_bin, tool.diameter) == 32);
static_assert(offsetof(nci_bin, tool.corner_radius) == 40 && offsetof(nci_bin, tool.taper) == 48);
static_assert(offsetof(nci_bin, tool.diameter_offset) == 56 && offsetof(nci_bin, tool.length_offset) == 60);
static_assert(offsetof(nci_bin, tool.spindle_speed) == 64 && offsetof(nci_bin, tool.coolant) == 68);
static_assert(offsetof(nci_bin, tool.value_70) == 70);
static_assert(offsetof(nci_bin, tool_dimensions.flag) == 72);
static_assert(offsetof(nci_bin, clear.op_idn) == 28 && offsetof(nci_bin, clear.kind) == 32);
static_assert(offsetof(nci_bin, point.op_idn) == 24 && offsetof(nci_bin, point.point) == 32);
static_assert(offsetof(nci_bin, movement_type.code) == 24);
static_assert(offsetof(nci_bin, movement_type.reserved_32) == 32);
static_assert(offsetof(nci_bin, movement_type.reserved_40) == 40);

static_assert(sizeof(version_header) == 8 && offsetof(version_header, major) == 2);
static_assert(offsetof(version_header, minor) == 3 && offsetof(version_header, release) == 6);

}  // namespace mastercam
