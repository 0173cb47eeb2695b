#pragma once
/* The stock simulation's C interface: the functions the add-in binds by name
 * after loading libXQSimulation.so, and the records that cross them.
 *
 * A simulation keeps the stock as a height map over a grid of cells in XY and
 * lowers it along the tool moves of its sections; the remaining stock comes
 * back as a closed triangle mesh. Lengths are millimetres.
 *
 * Every function but createOperation takes the simulation handle first. An
 * unknown handle answers XQ_KERNEL_STATUS_INVALID_JOB (or nothing). No C++
 * exception leaves these functions. Wide paths are UTF-16. Moves use the
 * kernel's 56-byte segment record. */

#include "standins/xqkernel/XQKernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parameters. XQ_SIMULATION_CELL_SIZE is the grid's pitch in X and Y (unset:
 * the longest side of the stock in 1,000 cells); the grid has at most
 * XQ_SIMULATION_MAX_CELLS cells along each side, a coarser pitch being taken
 * with a warning. XQ_SIMULATION_HEIGHT_STEP, when above zero, rounds the
 * output's heights up to whole steps below the stock's top, so that more
 * cells merge. XQ_SIMULATION_SURFACE_TOLERANCE, when above zero, gives the
 * output as a surface through the grid's corners thinned to that tolerance,
 * closed by the stock box's sides and bottom, in place of the columns of the
 * cells. XQ_SIMULATION_PARALLEL non-zero (the default) spreads the rows over
 * every processor, zero computes on one thread. */
enum {
    XQ_SIMULATION_CELL_SIZE = 0,
    XQ_SIMULATION_PARALLEL = 17,
    XQ_SIMULATION_HEIGHT_STEP = 18,
    XQ_SIMULATION_SURFACE_TOLERANCE = 19,
    XQ_SIMULATION_MAX_CELLS = 4096
};

/* Status of a simulation: Ready until processed, Processing while it runs,
 * Finished when it ended (done, failed or stopped). */
enum {
    XQ_SIMULATION_STATUS_READY = 1,
    XQ_SIMULATION_STATUS_PROCESSING = 2,
    XQ_SIMULATION_STATUS_FINISHED = 3
};

/* Cylinder stock. `axis` 0 X, 1 Y, 2 Z; (x, y, z) is the centre of the end face
 * the cylinder starts from and it extends `length` along the axis (backwards
 * for a negative length). A cylinder lying along X or Y keeps its upper half
 * as the top of the height map, the stock reaching down to its lowest line. */
typedef struct XQSimulationCylinder {
    int32_t axis;
    int32_t reserved;
    double x, y, z;
    double length;
    double radius;
} XQSimulationCylinder;

/* A section's tool. `type` is the kernel tool type: 2 and 11 ball, 4 drill
 * (`taper` is its point angle, 118 degrees when not above 0), 12 tapered mill
 * (`taper` is the angle of its side to the axis, `radius` its radius at the
 * tip, `fluteLength` the height the side reaches), anything else an end mill,
 * flat or with `cornerRadius`. Angles are degrees. */
typedef struct XQSimulationTool {
    int32_t type;
    int32_t reserved;
    double radius;
    double cornerRadius;
    double fluteLength;
    double taper;
    double zero[2];
} XQSimulationTool;

/* A path of a section: the tool moves through the segments in order, the first
 * coming from where the section's previous path ended (the first path of a
 * section starts at its first segment). The caller owns the array. */
typedef struct XQSimulationPath {
    XQSegment* segments;
    uint32_t count;
    int32_t kind;
    int32_t zero;
    int32_t reserved;
} XQSimulationPath;

/* Status and progress (0 to 1) of a simulation. */
typedef struct XQSimulationState {
    int32_t unused;
    int32_t status;
    double progress;
} XQSimulationState;

/* A new simulation, Ready without stock; its handle, above zero (0 on failure). */
XQK_API int XQSimulation_createOperation(int reserved);
/* Stops a running simulation, waits for it and releases it. */
XQK_API void XQSimulation_deleteOperation(int simulation);

/* The stock; each replaces the one before. A box needs a positive extent along
 * every axis, a cylinder a positive radius and length, an STL file facets (it
 * is read at once). The stock cannot change while the simulation runs. */
XQK_API int XQSimulation_setStockBox(int simulation, const double minimum[3], const double maximum[3]);
XQK_API int XQSimulation_setStockCylinder(int simulation, const XQSimulationCylinder* cylinder);
XQK_API int XQSimulation_setSTL(int simulation, int reserved, const XQChar* path, int length);

XQK_API void XQSimulation_setParameterDouble(int simulation, int number, double value);
XQK_API void XQSimulation_setParameterInt(int simulation, int number, int value);

/* A new section, its moves placed by `transform` (4 x 4 by rows; only
 * translations are taken); its identifier from 0, negative on failure. */
XQK_API int XQSimulation_addSection(int simulation, const double transform[16], int reserved);
/* The section's tool; `radius` stands in for a tool record without one. */
XQK_API int XQSimulation_setSectionTool(int simulation, int section, const XQSimulationTool* tool,
                                        double radius);
/* Copies the path's moves into the section. Lines, horizontal, vertical and
 * helical arcs are cut as they are; 5-axis lines move the tool's tip with a
 * vertical axis (one warning per section). Every kind of pass removes material. */
XQK_API int XQSimulation_addSectionPath(int simulation, int section, const XQSimulationPath* path, int kind);

/* 0 when the simulation can run; the buffer then holds its warnings (or is
 * empty). Otherwise the buffer says what stands in the way, or, after a failed
 * or stopped run, why it ended. Texts are joined by ", " and cut to fit. */
XQK_API int XQSimulation_verifyParameters(int simulation, char* buffer, int size);
/* Starts the simulation: on a thread of its own when `asynchronous` is not 0,
 * else on the caller's thread. 0 when it started (or, synchronously, ended
 * well); the status is Finished when it ends either way. */
XQK_API int XQSimulation_process(int simulation, int asynchronous);
/* Asks a running simulation to stop; it is Finished, without output, soon after. */
XQK_API void XQSimulation_stop(int simulation);
XQK_API void XQSimulation_getSimulationState(int simulation, XQSimulationState* state);
/* The remaining stock of a simulation that ended well: a closed, outward
 * oriented mesh. The memory stays the library's until the simulation runs
 * again or is deleted. Non-zero after a failure or a stop. */
XQK_API int XQSimulation_getOutputTriangles(int simulation, XQTriangles* triangles);

#ifdef __cplusplus
}

static_assert(sizeof(XQSimulationCylinder) == 48 && offsetof(XQSimulationCylinder, x) == 8 &&
              offsetof(XQSimulationCylinder, z) == 24 && offsetof(XQSimulationCylinder, radius) == 40);
static_assert(sizeof(XQSimulationTool) == 56 && offsetof(XQSimulationTool, radius) == 8 &&
              offsetof(XQSimulationTool, taper) == 32);
static_assert(sizeof(XQSimulationPath) == 24 && offsetof(XQSimulationPath, count) == 8 &&
              offsetof(XQSimulationPath, kind) == 12 && offsetof(XQSimulationPath, zero) == 16);
static_assert(sizeof(XQSimulationState) == 16 && offsetof(XQSimulationState, status) == 4 &&
              offsetof(XQSimulationState, progress) == 8);
#endif
