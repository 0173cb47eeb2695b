#pragma once
// The host's current numbers that new operations start from. The entry gate of
// a hook call reads them from the host and loads them here; they are valid from
// then until the hook call ends and unloads them. Outside a hook call nothing is
// loaded and callers use their own defaults.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/BoundingBox3D.h"
#include "geometry/Matrix3x3.h"
#include "geometry/ProfileElementList.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "platform/ui/core/Types.h"
#include "qor/mastercam/Coolant.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/MiscValues.h"

namespace mastercam {
class CCNCMachine;
class CWnd;
class TlMgr;
class TpOpList;
struct DB_LIST_ENT;
struct op_group;
struct view_ent;
}  // namespace mastercam

class BoundingBox3D;
struct OperationPlanes;
struct StockCylinder;

class ViewHost;

class MasterCam {
public:
    // What the entry gate reads: the numbers as the host holds them.
    struct State {
        int32_t programNumber = 0;
        int32_t sequenceStart = 0;
        int32_t sequenceIncrement = 0;
        std::array<int32_t, 10> miscIntegers{};
        std::array<double, 10> miscReals{};
    };

    static void loadState(const State& state);
    static void unloadState();
    static bool isStateLoaded();

    // The host's numbers, 0 where the host holds a negative number or nothing is loaded.
    static uint32_t getProgramNumber();
    static uint32_t getSequenceStart();
    static uint32_t getSequenceIncrement();
    // The host's current misc values with the flag set; a zeroed record when
    // nothing is loaded.
    static MiscValues getMiscValues();
    // The misc values the host holds now (entries 1 to 10), with the flag set.
    static MiscValues getHostMiscValues();

    // The folder of the C-hook libraries as the host holds it (up to its first
    // zero, at most 520 characters).
    static std::u16string getChookPrefix();
    // Stores the normalised path with a final separator when it fits the
    // host's 175 characters; an empty or longer path leaves the prefix alone.
    static void setChookPrefix(const std::u16string& path);
    // The host's display switches of the tool and the toolpath.
    static bool isToolDisplayed();
    static void setToolDisplayed(bool displayed);
    static void setToolpathDisplayed(bool displayed);

    // Session of a hook call, on the host's main thread. beginSession records
    // the calling thread as the host's, marks the session active (loading the
    // host's numbers), reloads the operation table, clears the current
    // operation and takes the document unit; initialize does the same but for
    // the thread and the active flag. invalidateSession ends the active part.
    static bool beginSession();
    static void initialize();
    static void invalidateSession();
    static bool isSessionActive();
    static bool isMainThread();
    // The document unit taken at the last session start (millimetres unless
    // the document is English).
    static Unit getUnit();
    // The operation this hook call works on; 0 none.
    static uint32_t getCurrentOperationId();

    static void reloadOperations();
    // Takes the host's current operation when it is listed; else 0 and false.
    static bool updateCurrentOperation();
    // Copies the table's record over the host's current record and makes it current.
    static bool setCurrentOperation(uint32_t id);
    // A handle on the host's current record itself; empty when the host has none.
    static mastercam::Operation getCurrentOperationRecord();
    static void clearCurrentOperationRecord();

    // Identifiers in host-list order.
    static std::vector<uint32_t> getOperationIds();
    static std::vector<uint32_t> getOperationIds(const mastercam::TpOpList& list);
    static bool containsOperation(const mastercam::TpOpList& list, uint32_t id);
    static bool operationExists(uint32_t id);
    static std::vector<uint32_t> getSelectedOperationIds();
    static bool hasSelectedOperation();
    static bool hasSeveralSelectedOperations();
    // Whether the host reads a C-hook operation (type 16) with the identifier.
    static bool isHookOperation(uint32_t id);
    // Whether the listed operation names its multi-threading entry point.
    static bool isMultiThreadable(uint32_t id);
    static mastercam::DB_LIST_ENT* getOperationEntity(uint32_t id);
    // Whether the table's copy differs from the host's live record (false when
    // either is missing).
    static bool isOperationChanged(const mastercam::Operation& operation);
    static bool isOperationChanged(uint32_t id);

    // Drive and check surfaces and solid faces of an operation's toolpath geometry.
    struct SurfaceCounts {
        uint32_t drive = 0;
        uint32_t check = 0;
    };
    static SurfaceCounts countOperationSurfaces(uint32_t id);
    // An operation's toolpath geometry by kind, as the geometry page lists it:
    // a solid counts once however many of its faces are assigned.
    struct GeometryCounts {
        int32_t driveSurfaces = 0;
        int32_t driveSolids = 0;
        int32_t checkSurfaces = 0;
        int32_t checkSolids = 0;
        int32_t total() const { return driveSurfaces + driveSolids + checkSurfaces + checkSolids; }
        bool operator==(const GeometryCounts&) const = default;
    };
    static GeometryCounts getOperationSurfaces(uint32_t id);
    // Surfaces on visible levels plus the faces of solids on visible levels.
    static uint32_t countVisibleSurfaces();
    // The user selects the operation's drive surfaces and solids in the
    // graphics; the selection replaces its drive geometry (its check geometry
    // stays). 0 when the user selected something; 2 when they escaped, which
    // changes nothing, or for identifier 0. Clears the selection and repaints.
    static int selectSurfaces(uint32_t id);

    // Life cycle of host operations.
    struct Operation {
        // Makes sure the operation carries the link to its own entity (and sets
        // its link flag); false for an empty handle or when the host refuses.
        static bool ensureAssociation(const mastercam::Operation& operation);
        // Replaces the operation's surfaces with every visible surface and the
        // faces of every solid, as drive (or check) geometry of the current
        // operation; answers the operation's counts.
        static SurfaceCounts updateSurfaces(uint32_t id, bool check);
        // Deletes every surface and solid association of the operation and
        // answers what is left (nothing).
        static GeometryCounts removeSurfaces(uint32_t id);
        // Adds the surfaces of `source` that the operation lacks, and the
        // faces of the solids of `source`, to the operation's drive geometry;
        // clears the selection.
        static void addSurfacesOf(uint32_t id, uint32_t source);
        // Whether the operation has any surface or solid association.
        static bool hasSurfaces(uint32_t id);
        // A new C-hook operation; its identifier, or 0 when the host refuses.
        static uint32_t create();
        // A copy made by the host; the new identifier, or 0. The table is not updated.
        static uint32_t duplicate(uint32_t id);
        // Deletes the operation's associations, then the operation in the
        // table and the host.
        static bool remove(uint32_t id);
        // Whether the host's NCI file holds records of the operation; false for 0.
        static bool hasNCI(uint32_t id);
        // Asks the host to regenerate the operation (made current first when
        // the table holds it); whether the host took the request. False for 0.
        static bool regenerateNCI(uint32_t id);
    };
    // Deletes every association record of the operation (its chains, geometry
    // and links); nothing for 0.
    static void removeAssociations(uint32_t id);
    // Writes the handle's record into the host; on success refreshes the
    // table's copy when it is another block.
    static bool flush(const mastercam::Operation& operation);
    static void setOperationDirty(uint32_t id);
    static bool checkCurrentOperation();
    static void updateOperation(uint32_t id);
    static void unselectAllOperations();
    static void updateToolOfOperations(int32_t slot);
    // Takes the tool slot out of every listed operation that uses it, in the
    // live records and in their entities.
    static void detachToolFromOperations(int32_t slot);
    // Operations of the add-in made before multi-threading lack its entry
    // point. When there are any, asks the user (parented to `parent`) to
    // upgrade them; on Yes gives them every entry point and answers true, on
    // No changes nothing and answers false. True when there is none.
    static bool upgradeOperations(mastercam::CWnd* parent);
    // Writes the raw record of every listed operation into "<id>.bin" in a new
    // folder "debug/lmrx/<now>" of the temporary folder; answers the folder,
    // empty when it could not be made. Files that fail are left out.
    static std::u16string dumpOperations();
    // Gives every listed operation with the tool slot the slot's tool as its
    // tool block, keeping the operation's own feeds, spindle companion value
    // and coolant mode. A non-zero `skipCode` leaves out the operations whose
    // comment code equals it; 0 leaves out none.
    static void copyToolToOperations(int32_t slot, int16_t skipCode);

    // The text kept for an operation in the host's text entity: at most 520
    // characters, up to the first zero; empty for identifier 0 or no entity.
    static std::u16string readOperationText(uint32_t id);
    // Rewrites the operation's text entity, or stores a new one, with the text
    // cut to 520 characters; false for identifier 0 or when the host refuses.
    static bool writeOperationText(uint32_t id, const std::u16string& text);

    // The outline a tool takes from the lines and arcs drawn on a level, in the
    // (radius, height) plane: chained into one profile from its lowest corner,
    // moved so that its box starts at (0, 0), a flat cap on the axis dropped,
    // scaled by `scale`. Empty when the level holds no line or arc.
    static ProfileElementList getLevelProfile(int32_t level, double scale);

    // Host tool codes and tool types (0 to 20); anything unknown maps to 0.
    static int32_t toToolType(int32_t hostCode);
    static int32_t toHostToolType(int32_t type);
    // Tool materials from host material codes: 1 hss, 2 carbide, 3 ti coated,
    // 4 ceramics; anything else is 0 (unspecified).
    static int32_t toToolMaterial(int32_t hostCode);

    // The host's views, through the installed view host; with none installed
    // (null) the host's own planes and view table answer. The caller keeps an
    // installed one alive while installed. Answers the previous one.
    static ViewHost* setViewHost(ViewHost* host);
    // A named plane's origin and matrix (zero and the identity when the host
    // does not list the number), and the view of a matrix.
    static Vector3D getViewOrigin(uint32_t planeNumber);
    static Matrix3x3 getViewMatrix(uint32_t planeNumber);
    static uint32_t findViewNumber(const Matrix3x3& matrix, bool create);

    // Standard views: 1 to 6 from the add-in's own table, 0 the identity, any
    // other number the host's matrix (the identity when the host lacks it).
    static Matrix3x3 getSystemViewMatrix(int32_t view);
    // "top #1" ... "axonometric #8", else "System view #<number>"; translated.
    static std::u16string getSystemViewName(int32_t view);
    // The first named plane of the host's list with the number, copied into `out`.
    static bool findView(int32_t planeNumber, mastercam::view_ent& out);
    // The same, after asking the host for its active machine group.
    static bool findViewInGroup(int32_t planeNumber, mastercam::view_ent& out);
    // "<name> #<display number>" of a named plane, else "Named view #<number>".
    static std::u16string getViewName(int32_t planeNumber);
    static bool isNamedPlane(int32_t planeNumber);
    static bool isViewDefined(int32_t view);

    // The host's active planes, for new operations.
    static int32_t getActiveConstructionPlaneNumber();
    static int32_t getActiveToolPlaneNumber();
    static Vector3D getActiveConstructionPlaneOrigin();
    static Vector3D getActiveToolPlaneOrigin();
    static int32_t getActiveConstructionViewNumber();
    static int32_t getActiveToolViewNumber();
    static bool isWcsNamedPlane();
    static int32_t getActiveWcsNumber();
    static Vector3D getActiveWcsOrigin();
    static int32_t getActiveWcsViewNumber();

    // Lets the user edit the planes in the host's tool-plane dialog, lent the
    // host's current-operation record (restored afterwards in every case).
    // Answers the edited settings, or `planes` when the dialog is missing or
    // cancelled.
    static OperationPlanes editOperationPlanes(mastercam::CWnd* parent, const OperationPlanes& planes);

    // The host's active machine group; null when there is none.
    static mastercam::op_group* getActiveMachineGroup();
    // Its machine; null without a group, a machine or the host's look-up of it.
    static mastercam::CCNCMachine* getActiveMachine();
    static bool hasActiveMachineGroup();
    // Whether add-in operations may be made in the group: by the control's
    // kind when the machine and its control exist, else by the machine kind.
    static bool isMillingGroupA();
    static bool isMillingGroupB();
    static bool isMillingGroupKind();
    // Offset numbers from tool numbers, by the control; false and 0 without
    // a group, machine or control.
    static bool useToolNumberForOffsets();
    static int32_t getLengthOffsetAdd();
    static int32_t getDiameterOffsetAdd();
    static bool isFeedCalculationFromTool();
    static bool useNextFreeToolNumber();

    // The stock of the active group. The box of a box, cylinder or solid
    // stock is its outline's; a file stock, a box with a size of 1e-9 or less
    // and no group give the zero box.
    static BoundingBox3D getBoundingBoxOfStock();
    // The same of the operation's own group; an operation that names no group
    // is in the active one.
    static BoundingBox3D getBoundingBoxOfStock(uint32_t operationId);
    // All zero with axis 2 without a group.
    static StockCylinder getStockCylinder();
    static bool isStockCylinder();
    static bool isStockSolid();
    static bool isStockFile();
    // -1 without a group.
    static int32_t getStockSolid();
    static std::u16string getStockFileName();
    // The host writes the stock of a stock-model operation as an STL file
    // (document unit, world frame); whether the file was written.
    static bool writeStockModelStl(uint32_t operationId, const std::u16string& path);
    // The host writes the solid entity numbered `solid` as an STL file
    // (created or truncated) with its triangulation tolerance and the
    // header name; whether the file was written.
    static bool writeSolidStl(const std::u16string& path, double tolerance, const char* name, int32_t solid);
    // The box of `size` around `center`, each axis ordered.
    static BoundingBox3D makeBox(const Vector3D& center, const Vector3D& size);

    // The post processor file of the active group.
    static std::string getPostProcessorFileName();
    // Runs the post processor with the two arguments; whether it ran.
    static bool runPost(const std::u16string& first, const std::u16string& second);

    // The host's status bar and prompt area.
    static void setStatusBar(const std::u16string& text);
    static void clearStatusBar();
    static void setPrompt(const std::u16string& text);
    static void clearPrompt();
    static void setPrompt2(const std::u16string& first, const std::u16string& second);
    // Waits for one input event with the prompt shown; the event is not passed on.
    static void getEvent(const std::u16string& prompt);

    // Entity kind bits (0 point, 1 line, 2 arc, 3 spline, 4 NURBS, 5 surface,
    // 6 solid) and selection states (bits 0 to 3) in the host's layout; other
    // bits are dropped.
    static int32_t toHostKindMask(int32_t mask);
    static int32_t toHostSelectionState(int32_t state);
    struct PickedPoint {
        Vector3D point;
        bool valid = false;
    };
    // The point the user picks; zero and invalid when the user escapes.
    static PickedPoint pickPoint();
    struct MeasuredDistance {
        double distance = 0;
        bool valid = false;
    };
    static MeasuredDistance measureDistance();
    // 0 when the user selected entities of the kinds, else 2; an empty prompt shows "*".
    static int selectEntities(int32_t kindMask, const std::u16string& prompt);
    // The first entity the user selects; null when none.
    static mastercam::DB_LIST_ENT* selectEntity(int32_t kindMask);
    static void setSelectionBits(int32_t setA, int32_t clearA, int32_t setB, int32_t clearB,
                                 int32_t kindMask);
    static void clearSelectionBits();
    struct SelectionBox {
        BoundingBox3D box;
        bool valid = false;
    };
    // The box of the surfaces and solids whose selection bits hold the state;
    // the zero box when none does. Invalid when the walk meets another kind.
    static SelectionBox getBoundingBoxOfSelection(int32_t state);
    static void repaintGraphics();
    // One screen pixel in part units, both positive.
    static std::pair<double, double> getScreenUnitSize();
    static void drawArc(const Vector3D& start, const Vector3D& middle, const Vector3D& end,
                        const std::array<double, 3>& values, int32_t colour);
    static void drawLine(const Vector3D& start, const Vector3D& end, int32_t colour);
    static void drawPlane(const Vector3D& first, const Vector3D& second);
    static void drawPoint(const Vector3D& point, int32_t colour);

    // The host's main window, null when it has none; its part file and version.
    static mastercam::CWnd* getMainWindow();
    // The window of the UI layer that the main window is, for owning the
    // add-in's windows; null when the host has none.
    static platform::ui::WindowHandle getMainWindowHandle();
    // The main window enabled or disabled, and a message posted to it; nothing
    // when the host has none.
    static void enableMainWindow(bool enable);
    // Whether the main window takes input; true when the host has none.
    static bool isMainWindowEnabled();
    static void postToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
    static std::u16string getGeometryFileName();
    static int getMajorVersion();
    static int getMinorVersion();
    // "<major>.<minor> release <release>", translated.
    static std::u16string getVersionString();
    // The host version the library is built for.
    static int getTargetVersion();
    static bool isPostMode();
    // The host configuration's chordal deviation of curves and its largest
    // deviation of surfaces, in the document unit.
    static double getCurveChordalDeviation();
    static double getSurfaceChordalDeviation();
    static bool isStopRequested();
    static void* getThisModule();

    // The host's NCI file: its position (0 without the file object), moved to
    // an absolute position or to an operation's first record.
    static int64_t getNciFilePosition();
    static void seekNci(int64_t position);
    static void seekToOperationNci(uint32_t id);
    // Clears the operation's toolpath in the NCI file; nothing for 0.
    static void clearToolpath(uint32_t id);
    // NCI records of the operation (nothing for an empty handle); throw
    // mastercam::NCIException when the host refuses them. The comment keeps
    // at most 3,167 characters, the parameter text 79 bytes.
    static void writeNciComment(const mastercam::Operation& operation, const std::u16string& text);
    static void writeNciParameter(const mastercam::Operation& operation, int32_t number,
                                  const std::string& text);
    // An NCI manager action (2, 10, 11, 12 or 17) with a zeroed record; false for 0.
    static bool sendNciAction(uint32_t id, int16_t action);

    // The smallest slot from 1 up that neither holds a host tool nor is in
    // `usedSlots`; 0 when none is left.
    static int32_t findFreeToolSlot(const mastercam::TlMgr& tools, std::vector<int32_t> usedSlots);

    // The host's own dialogs on an operation, each lent the host's current
    // record, which is restored afterwards also when the dialog throws. The
    // chain and point managers edit the operation's record and run on the
    // host's thread only: elsewhere they answer false and report once.
    static bool openChainManager(const mastercam::Operation& operation);
    static bool openPointManager(const mastercam::Operation& operation);
    // The settings as the dialog leaves them, accepted or cancelled.
    static Coolant editCoolant(const Coolant& coolant);
    static MiscValues editMiscValues(const MiscValues& values);
};
