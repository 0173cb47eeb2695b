#pragma once
// The host's current numbers that new operations start from. The entry gate of
// a hook call reads them from the host and loads them here; they are valid from
// then until the hook call ends and unloads them. Outside a hook call nothing is
// loaded and callers use their own defaults.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Matrix3x3.h"
#include "geometry/ProfileElementList.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "qor/mastercam/MiscValues.h"
#include "qor/mastercam/Operation.h"

namespace mastercam {
class TpOpList;
struct DB_LIST_ENT;
}  // namespace mastercam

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

    // Life cycle of host operations.
    struct Operation {
        // A new C-hook operation; its identifier, or 0 when the host refuses.
        static uint32_t create();
        // A copy made by the host; the new identifier, or 0. The table is not updated.
        static uint32_t duplicate(uint32_t id);
        // Deletes the operation in the table and the host.
        static bool remove(uint32_t id);
    };
    // Writes the handle's record into the host; on success refreshes the
    // table's copy when it is another block.
    static bool flush(const mastercam::Operation& operation);
    static void setOperationDirty(uint32_t id);
    static bool checkCurrentOperation();
    static void updateOperation(uint32_t id);
    static void unselectAllOperations();
    static void updateToolOfOperations(int32_t slot);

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

    // The host's views, through the installed view host (none: null); the
    // caller keeps it alive while installed. Answers the previous one.
    static ViewHost* setViewHost(ViewHost* host);
    // Zero, the identity and 0 while no view host is installed.
    static Vector3D getViewOrigin(uint32_t planeNumber);
    static Matrix3x3 getViewMatrix(uint32_t planeNumber);
    static uint32_t findViewNumber(const Matrix3x3& matrix, bool create);
};
