#pragma once
// A whole NC toolpath in memory, for playing back, picking, measuring, sorting
// and replaying. The toolpath is a list of fragments: runs of at most 2048 moves
// of one section (tool and frame) and one movement type, each move a record of
// single-precision floats and a flags word. List nodes never move while the
// toolpath lives, so positions, index entries and references may point at
// fragments.
//
// A producer builds a fragment, lets continueFragment close it when it is full
// or the movement type changes, and closes the last one with addFragment.
// Sections are appended by the producer before the fragments that belong to
// them. The toolpath takes no lock; one thread uses it at a time.

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "geometry/BoundingBox3D.h"
#include "geometry/Matrix4x4.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3F.h"
#include "nc/NCStreamExporter.h"

class Arc3D;

class NCToolpath : public NCStreamExporter {
public:
    // One stored move: 20 bytes.
    struct Move {
        // The point is not the end of an NC motion: a point of a linearised arc
        // or mapped move, or the repeated start point of a continued fragment.
        static constexpr int32_t INTERMEDIATE = 1;
        // A point of a linearised arc, of a spiral (start and end radius differ
        // by more than 1e-4), of a helix (axial advance above 1e-6).
        static constexpr int32_t ARC = 2;
        static constexpr int32_t SPIRAL = 4;
        static constexpr int32_t HELICAL = 8;

        int32_t flags = 0;
        float x = 0;
        float y = 0;
        float z = 0;
        // Negative for a rapid move.
        float feed = 0;

        Vector3F point() const { return Vector3F(x, y, z); }
    };

    class Fragment {
    public:
        // Bits of `flags`.
        static constexpr uint32_t HAS_INTERMEDIATE = 1;
        // Closed because a new pass began.
        static constexpr uint32_t PASS_BOUNDARY = 4;
        // A link fragment between two sections.
        static constexpr uint32_t LINK = 8;
        // More moves than this make a fragment full.
        static constexpr size_t MAXIMUM_MOVES = 2048;

        // Position in the list, assigned by buildDistanceIndex; -1 until then.
        int32_t ordinal = -1;
        uint32_t section = 0;
        int32_t movementType = 2;
        std::vector<Move> moves;
        // Empty (three-axis) or one tool axis per move (five-axis).
        std::vector<Vector3F> directions;
        Vector3D minimum;
        Vector3D maximum;
        // Sum of the single-precision distances between consecutive moves.
        double length = 0;
        uint32_t flags = 0;

        // Three-axis additions; when the fragment has directions the default
        // axis is appended. The flags' bit 0 is copied into the fragment's flags.
        void addMove(const Vector3D& point, float feed);
        void addMove(const Vector3D& point, float feed, int flags);
        // Five-axis additions. Without flags the directions are first brought
        // to the number of moves stored (cut or filled with the default axis);
        // with flags the axis is appended as it stands.
        void addMove5D(const Vector3D& point, const Vector3D& axis, float feed);
        void addMove5D(const Vector3D& point, const Vector3D& axis, float feed, int flags);
        // Rapids store the feed -1.
        void addRapid(const Vector3D& point, int flags);
        void addRapid5D(const Vector3D& point, const Vector3D& axis, int flags);
        // The arc as chords within `tolerance`: intermediate points with
        // flags | ARC | INTERMEDIATE (and SPIRAL, HELICAL as they apply), the end
        // point with flags | ARC.
        void addArc(const Arc3D& arc, float feed, double tolerance, int flags);
        // The live preview's additions: moves whose feed is not known, stored
        // with the feed -1 and the flags 0 (the arc's end point with flags |
        // ARC and its spiral and helical bits).
        void addMove(const Vector3D& point) { addMove(point, -1.0f, 0); }
        void addMove5D(const Vector3D& point, const Vector3D& axis) { addMove5D(point, axis, -1.0f); }
        void addArc(const Arc3D& arc, double tolerance, int flags) { addArc(arc, -1.0f, tolerance, flags); }

        bool isEmpty() const { return moves.empty(); }
        bool hasDirections() const { return !directions.empty(); }
        uint32_t getMoveCount() const { return static_cast<uint32_t>(moves.size()); }
        // More than 2047 moves.
        bool isFull() const { return moves.size() >= MAXIMUM_MOVES; }
        // (0, 0, 0) for an empty fragment.
        Vector3D firstPoint() const;
        Vector3D lastPoint() const;
        // The default axis when there are no directions.
        Vector3D firstAxis() const;
        Vector3D lastAxis() const;
        // Length from move 0 to move n; `length` when n is at least the move count.
        double lengthTo(size_t n) const;
        // The axis of move n; the default axis without directions, the last
        // axis past the end.
        Vector3D directionAt(size_t n) const;
        // Point and axis of move n, of the last move past the end.
        void moveAt(size_t n, Vector3D& point, Vector3D& axis) const;
        // 0 for n = 0; else the largest j < n that is 0 or a motion end.
        uint32_t previousMotionEnd(uint32_t n) const;
        // The smallest j >= n that is the last index or a motion end.
        uint32_t motionEnd(uint32_t n) const;
        void setFlags(uint32_t value) { flags = value; }
        // Back to a fresh fragment; the directions keep their storage.
        void reset();

    private:
        void store(const Vector3D& point, float feed, int32_t flags);
        void fitDirections(size_t count);
    };

    // The tool and frame of a run of fragments.
    struct Section {
        // The toolpath's move count when the section was appended.
        uint32_t firstMove = 0;
        NCTool tool;
        NCContext context;
        // Section frame to machine frame; all zero until the producer fills it.
        Matrix4x4 placement;
        // Compared by the pick that keeps to one group.
        int32_t group = 0;
        // Flags of the section's fragments, ORed in by buildDistanceIndex, and
        // HAS_DIRECTIONS for each fragment that has directions.
        uint32_t flags = 0;
        // The operation the section comes from; 0 for none.
        uint32_t operationId = 0;
        // Spindle speed in revolutions per minute and its sense; negative for none.
        double spindleSpeed = -1;
        bool clockwise = true;
        // Seconds of motion in this section, written by estimateMachiningTime.
        double machiningTime = 0;
    };

    // A cursor on the toolpath. The empty position has distance -1 and no
    // fragment; in every other, motion = (moves of the fragments before
    // `fragment`) + motionInFragment.
    struct Position {
        double distance = -1;
        double reserved = -1;
        const Fragment* fragment = nullptr;
        uint32_t motion = 0;
        uint32_t motionInFragment = 0;
        Vector3D point;
        Vector3D axis = DEFAULT_TOOL_AXIS;
        uint32_t section = 0;

        bool isEmpty() const { return fragment == nullptr; }
    };

    // One entry per fragment in list order, then a closing entry {moveCount,
    // length, list end}.
    struct IndexEntry {
        uint32_t firstMove = 0;
        double startDistance = 0;
        std::list<Fragment>::iterator element;
    };

    struct FragmentReference {
        const Fragment* fragment = nullptr;
        // Global index of the fragment's first move.
        uint32_t firstMove = 0;
    };

    // Orders fragments of one section by their lowest z; fragments of different
    // sections are never ordered against each other (not a strict weak order,
    // so only the stable merge sort of sortFragments applies it).
    struct CompareFragments {
        Vector3D point;
        const NCToolpath* toolpath = nullptr;

        bool operator()(const FragmentReference& a, const FragmentReference& b) const {
            return (*this)(*a.fragment, *b.fragment);
        }
        bool operator()(const Fragment& a, const Fragment& b) const {
            return a.section == b.section && a.minimum.z < b.minimum.z;
        }
    };

    struct Viewport {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
    };

    // Bits of `flags` and of a section's flags.
    static constexpr uint32_t HAS_DIRECTIONS = 2;
    // Bits of updateStatistics.
    static constexpr int FEED_RANGE = 1;
    static constexpr int SEGMENT_RANGE = 2;
    static constexpr int AXIS_RANGE = 4;

    std::list<Fragment> fragments;
    uint32_t moveCount = 0;
    Vector3D minimum;
    Vector3D maximum;
    double length = 0;
    // The identity at construction; no operation of the toolpath changes it.
    Matrix4x4 transform;
    std::vector<Section> sections;
    // Set by every addFragment; the reader that redraws clears it.
    bool changed = false;
    bool hasFeedMoves = false;
    uint32_t flags = 0;
    std::vector<IndexEntry> index;
    std::vector<double> travel;
    float minimumFeed = 0;
    float maximumFeed = 0;
    // Squared segment lengths.
    float minimumSegment = 0;
    float maximumSegment = 0;
    float minimumAxisDot = 1;
    float maximumAxisDot = 1;
    double dwellTime = 0;
    bool referencesSorted = false;
    std::vector<FragmentReference> references;
    Position current;
    Position tailStart;

    NCToolpath();
    virtual ~NCToolpath();
    // The copy leaves the index and the references empty and both positions
    // empty, since they would point into the source.
    NCToolpath(const NCToolpath& other);
    NCToolpath& operator=(const NCToolpath& other);
    // Takes over the list, sections, index, travel and references; positions
    // stay valid in the target. The source is left empty.
    NCToolpath(NCToolpath&& other) noexcept;
    NCToolpath& operator=(NCToolpath&& other) noexcept;

    // Before a move of movement type `type` is added to `fragment`: when it is
    // full or holds another type, it is closed and continued with its last
    // point (flagged INTERMEDIATE when the closed fragment was stored). The
    // fragment takes the type; true when a fragment was closed.
    bool continueFragment(Fragment& fragment, const int& type);
    // The same for five-axis producers: the start point always carries an axis.
    bool continueFragment5D(Fragment& fragment, const int& type);
    // Stores the fragment (its moves are taken over) in the last section and
    // resets it; false, nothing changed, for fewer than two moves.
    bool addFragment(Fragment& fragment);
    // The same, storing a copy.
    bool addFragmentCopy(const Fragment& fragment);
    bool appendMove(const Vector3D& point, float feed, Fragment& fragment, int type);
    bool appendMove5D(const Vector3D& point, const Vector3D& axis, float feed, Fragment& fragment, int type);

    // Bit 0 the feed range, bit 1 the squared segment range (cutting types 2
    // and 15), bit 2 the range of dot products of consecutive axes; a range not
    // asked for gets its start values (0, 0 and 1, 1).
    void updateStatistics(int what);
    void updateFeedRange() { updateStatistics(FEED_RANGE); }

    // Conversions between a section's frame and the machine frame. A section
    // past the end gives (0, 0, 0) for points and the default axis for directions.
    Vector3D sectionPointToMachine(uint32_t section, const Vector3D& point) const;
    Vector3D sectionDirectionToMachine(uint32_t section, const Vector3D& direction) const;
    Vector3D machinePointToSection(uint32_t section, const Vector3D& point) const;
    Vector3D machineDirectionToSection(uint32_t section, const Vector3D& direction) const;

    // The box of the stored points seen in `frame`; all zero when nothing counts.
    BoundingBox3D boundingBoxIn(const Matrix4x4& frame, bool cuttingOnly) const;
    BoundingBox3D sectionBoundingBoxIn(const Matrix4x4& frame, uint32_t section, bool cuttingOnly) const;

    // Cursor. Lookups walk from the first fragment without an index and are
    // logarithmic with a current one; stepping needs the ordinals that only
    // buildDistanceIndex assigns.
    void buildDistanceIndex();
    Position locate(double distance) const;
    void moveTo(double distance) { current = locate(distance); }
    Position startPosition() const { return locate(0); }
    Position endPosition() const;
    void resetPositions();
    Position positionAtMotion(uint32_t motion) const;
    bool previousMotion(Position& position) const;
    bool nextMotion(Position& position) const;
    const Fragment* previousFragment(const Fragment* fragment) const;
    const Fragment* nextFragment(const Fragment* fragment) const;
    // The move nearest to the screen point within `tolerance` pixels, searched
    // as `mode` says (0 none, 1 all, 2 the group of `current`, 3 up to
    // `current`, 4 from `current`, 5-7 from `tailStart` to `current`). A
    // non-zero abort flag ends the search between fragments.
    Position pick(const Viewport& viewport, const Matrix4x4& view, double screenX, double screenY,
                  double tolerance, int mode, bool allMoves, const std::atomic<bool>* abort = nullptr) const;
    // The box of one motion's points in `frame`.
    BoundingBox3D motionBoundingBox(const Matrix4x4& frame, const Fragment& fragment, uint32_t index) const;
    // Cumulative travel per move, and a position by travel.
    void buildTravelIndex();
    Position locateByTravel(double travel) const;

    // Replays the toolpath as sections of straight moves and rapids, reporting
    // progress per fragment.
    bool exportTo(NCStream* stream, ProgressListener* listener) override;

    // Fills `references` with one reference per fragment and sorts them so that,
    // within one section, fragments reaching lower come first.
    // `referencesSorted` is set once the sort has succeeded.
    void sortFragments(const Vector3D& point);

    // Between consecutive fragments of different sections that share tool
    // number and group and have no axis substitution, inserts a rapid link
    // fragment (type 0, flag LINK, in the first section's frame) when the tool
    // axes agree: up along the axis to the higher end, across, down. Totals and
    // the sections' first moves follow; an index or travel vector that was
    // built is rebuilt, the references and positions are cleared. Answers the
    // number of links inserted.
    size_t insertLinkMoves();
    // When the sections carry more than one group, reorders them so that a
    // section continues with one of the same tool number while one is left,
    // else with the next of its group, else with the first left. True when
    // reordered.
    bool orderSectionsByTool();
    // The order orderSectionsByTool would apply: section indices, grouped by
    // group in order of first appearance.
    std::vector<uint32_t> sectionOrderByTool() const;
    // Rebuilds sections and fragment list in the given order of section indices
    // (a permutation of them, else RuntimeException) and renumbers the
    // fragments' sections; list nodes keep their addresses. The distance index
    // and travel vector are rebuilt, references and positions cleared.
    void reorderSections(const std::vector<uint32_t>& order);
    // Seconds to run the toolpath: feed moves at feed times `feedFactor`,
    // rapids at `rapidRate` (either at most 0 makes those moves count 0),
    // feeds per revolution at the spindle speed limited by `spindleLimit` (no
    // limit at most 0), constant surface speed turning at the speed of the
    // mean diameter; `toolChangeTime` per change of tool number and the dwell
    // time are added. Each section's motion time goes to its machiningTime.
    double estimateMachiningTime(double feedFactor, double rapidRate, double spindleLimit,
                                 double toolChangeTime);

private:
    void rewriteFirstMoves();
    void addTotals(const Fragment& fragment);
    Position positionOfMove(const Fragment& fragment, uint32_t base, uint32_t index, double distance) const;
};

// The movement-type field of an NC flags word (the type shifted left by 16).
uint32_t movementTypeFlags(int type);
// The compensation bits for a side code: 0 gives 0, 1 gives 128, 2 gives 256.
uint32_t compensationFlags(int side);
// A counted narrow text equals a zero-terminated one: same length, no byte differs.
bool equalText(const char* counted, size_t length, const char* text);

static_assert(sizeof(NCToolpath::Move) == 20, "a stored move is 20 bytes");
