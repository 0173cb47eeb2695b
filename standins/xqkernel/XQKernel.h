#pragma once
/* The toolpath kernel's C interface: the functions the add-in binds by name
 * after loading libXQKernel.so, the records that cross them, and their codes.
 *
 * Every function but createOperation takes the operation identifier first. An
 * unknown identifier answers XQ_KERNEL_STATUS_INVALID_JOB (or nothing, for the
 * functions without a result; getOperationState reports Inactive). No C++
 * exception leaves these functions. Memory handed out in XQPass and
 * XQTriangles stays the library's: it is valid until the operation runs again
 * or is deleted. Texts are UTF-8, at most 1,023 bytes, NUL-terminated. Wide
 * paths are UTF-16. Lengths are millimetres in the tool plane. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t XQChar;
#else
typedef uint16_t XQChar;
#endif

#define XQK_API __attribute__((visibility("default")))

/* Results of the functions that answer a status. */
enum {
    XQ_KERNEL_STATUS_OK = 0,
    XQ_KERNEL_STATUS_ERROR = 1,
    XQ_KERNEL_STATUS_INVALID_JOB = 2,
    XQ_KERNEL_STATUS_INVALID_PARAMETERS = 3,
    XQ_KERNEL_STATUS_INVALID_CONTOUR = 4,
    XQ_KERNEL_STATUS_INVALID_SURFACE = 5
};

/* Processing status of an operation. */
enum {
    XQ_PROCESSING_STATUS_INACTIVE = 0,
    XQ_PROCESSING_STATUS_READY = 1,
    XQ_PROCESSING_STATUS_DONE = 2,
    XQ_PROCESSING_STATUS_PAUSED = 3,
    XQ_PROCESSING_STATUS_STOPPED = 4,
    XQ_PROCESSING_STATUS_GENERATING = 5,
    XQ_PROCESSING_STATUS_ORDERING = 6,
    XQ_PROCESSING_STATUS_LINKING = 7,
    XQ_PROCESSING_STATUS_TILTING = 8
};

/* Segment types (one bit each) and the masks that group them. */
enum {
    XQ_TYPE_LINE = 1,
    XQ_TYPE_HARC_CCW = 2,
    XQ_TYPE_HARC_CW = 4,
    XQ_TYPE_VARC_BELOW = 8,
    XQ_TYPE_VARC_ABOVE = 16,
    XQ_TYPE_HELICAL_ARC_CCW = 32,
    XQ_TYPE_HELICAL_ARC_CW = 64,
    XQ_TYPE_LINE_5D_AXIS = 128,
    XQ_TYPE_LINE_5D_ROTATION = 256,
    XQ_TYPE_HARC = 6,
    XQ_TYPE_VARC = 24,
    XQ_TYPE_HELICAL_ARC = 96
};

/* Contour types of addInputContour. */
enum {
    XQ_INPUT_CONTOUR_TYPE_CURVE = 0,
    XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY = 1,
    XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY = 2,
    XQ_INPUT_CONTOUR_TYPE_CONTACT_BOUNDARY = 4,
    XQ_INPUT_CONTOUR_TYPE_TILT_CURVE = 5
};

/* Surface types of loadSTL (0 to 6 are kept apart). */
enum {
    XQ_INPUT_SURFACE_TYPE_ORIGINAL = 0,
    XQ_INPUT_SURFACE_TYPE_STOCK = 1,
    XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE = 3,
    XQ_INPUT_SURFACE_TYPE_CHECK = 5,
    XQ_INPUT_SURFACE_TYPE_LAST = 6
};

/* Pass kinds of the output. */
enum {
    XQ_PASS_CUTTING = 0,
    XQ_PASS_RAPID = 2,
    XQ_PASS_LEAD_IN = 3,
    XQ_PASS_TRANSITION = 4,
    XQ_PASS_PROFILE_RAMP = 5,
    XQ_PASS_RAMP = 7,
    XQ_PASS_DIRECT = 8,
    XQ_PASS_HELIX_RAMP = 9,
    XQ_PASS_PREDRILL = 10,
    XQ_PASS_LEAD_OUT = 12
};

/* controlAsync commands. */
enum { XQ_CONTROL_STOP = 0 };

/* One move to (x, y, z); (xd, yd, zd) is an arc's centre, a 5-axis line's tool
 * axis, else zero. */
typedef struct XQSegment {
    int32_t type;
    int32_t reserved;
    double x, y, z;
    double xd, yd, zd;
} XQSegment;

/* An input contour; the first segment gives the start point. The caller owns
 * the array. */
typedef struct XQContour {
    XQSegment* segments;
    uint32_t count;
    int32_t minusOne;
    int32_t zero;
    int32_t reserved;
} XQContour;

/* One output pass. */
typedef struct XQPass {
    XQSegment* segments;
    uint32_t count;
    int32_t kind;
} XQPass;

/* Output triangles, nine doubles each (three corners). */
typedef struct XQTriangles {
    double* triangles;
    uint32_t count;
    uint32_t reserved;
} XQTriangles;

/* The caller provides 32 bytes; the library fills status and progress. */
typedef struct XQState {
    int32_t unused;
    int32_t status;
    double progress;
    unsigned char reserved[16];
} XQState;

/* One piece of the tool's shaft or holder: kind 0 plain shaft, 1 shaft piece,
 * 2 holder piece. */
typedef struct XQHolderSection {
    double height;
    double endRadius;
    double startRadius;
    int32_t kind;
    int32_t reserved;
} XQHolderSection;

/* Creates an operation computing `strategy`; its identifier, negative on failure. */
XQK_API int createOperation(int strategy, const char* name, int nameLength, int reserved, int zero);
/* Stops a running computation, waits for it and releases the operation. */
XQK_API void deleteOperation(int operation);

XQK_API void setParameterInt(int operation, int number, int value);
XQK_API void setParameterDouble(int operation, int number, double value);
/* Points written to 0 (entry), 1 (predrill) and 6 (centre) accumulate; other
 * numbers keep the last point. */
XQK_API int setParameterPoint3D(int operation, int number, double x, double y, double z);
XQK_API int setParameterZLevels(int operation, const double* levels, int count);
XQK_API void setToolHolder(int operation, const XQHolderSection* sections, int count);

/* 0 when the operation can run; else the buffer holds what stands in the way,
 * joined by ", ". */
XQK_API int verifyParameters(int operation, char* buffer, int size);
/* The tolerance of the contours is that of the strategies that work on them
 * alone (1, 2, 5 and 8) while parameter 5 was not written. */
XQK_API int addInputContour(int operation, int type, const XQContour* contour, double tolerance);
/* Reads the file at once; a failure shows in verifyParameters and the run. */
XQK_API void loadSTL(int operation, int surfaceType, const XQChar* path, int length);

/* Computes on the caller's thread; 0 when the operation ended Done. */
XQK_API int run(int operation);
/* Starts the computation on the operation's own thread; 0 when started. */
XQK_API int runAsync(int operation);
/* XQ_CONTROL_STOP: the computation stops soon and the operation returns to
 * Ready without output or error. */
XQK_API void controlAsync(int operation, int command);
XQK_API void getOperationState(int operation, XQState* state);

/* Output of a Done operation (0 passes otherwise). */
XQK_API unsigned getNumberOfOutputPasses(int operation);
XQK_API int getOutputPass(int operation, unsigned index, XQPass* pass);
XQK_API int getOutputTriangles(int operation, XQTriangles* triangles);

/* 0 when the oldest message was moved into the buffer; non-zero when none is left. */
XQK_API int getError(int operation, char* buffer, int size);
XQK_API int getWarning(int operation, char* buffer, int size);

/* Writes the whole job as JSON; 0 when written. */
XQK_API int saveJob(int operation, const XQChar* path, int length);

#ifdef __cplusplus
}

static_assert(sizeof(XQSegment) == 56 && offsetof(XQSegment, x) == 8 && offsetof(XQSegment, xd) == 32);
static_assert(sizeof(XQContour) == 24 && offsetof(XQContour, count) == 8 &&
              offsetof(XQContour, minusOne) == 12 && offsetof(XQContour, zero) == 16);
static_assert(sizeof(XQPass) == 16 && offsetof(XQPass, count) == 8 && offsetof(XQPass, kind) == 12);
static_assert(sizeof(XQTriangles) == 16 && offsetof(XQTriangles, count) == 8);
static_assert(sizeof(XQState) == 32 && offsetof(XQState, status) == 4 && offsetof(XQState, progress) == 8);
static_assert(sizeof(XQHolderSection) == 32 && offsetof(XQHolderSection, kind) == 24);
#endif
