#pragma once
// The NC consumer that measures a program while it is pushed through it and
// forwards nothing: extents of the rapid and feed moves, counts of moves by kind
// and by their role in cutting chains, distances, slopes, arc radii, sweeps and
// chords, feed rates, machining and dwell time and the spindle-speed range.
//
// It keeps one record for the section in progress and one for the document;
// every endSection maps the section record out of the section's frame, merges
// it into the document record and then calls sectionAnalysed, a hook for
// subclasses. Positions are kept scaled into `unit` in the section's frame.
//
// Set `unit`, `axisRates`, `rapidXYSimultaneous`, `diameterOnX` and
// `maximumSpindleSpeed` before pushing; read `document` afterwards. Every
// operation answers true.

#include <cstdint>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "nc/NCStatistics.h"
#include "nc/NCStreamDefaultImpl.h"

class Arc3D;

class NCAnalyze : public NCStreamDefaultImpl {
public:
    // Parameter names the analyser acts on.
    static constexpr const char* SPINDLE_RPM = "http://www.varno.example/namespace/nc/parameter/spindle-rpm";
    static constexpr const char* SPINDLE_SPEED =
        "http://www.varno.example/namespace/nc/parameter/spindle-speed";
    static constexpr const char* MAXIMUM_SPINDLE_SPEED =
        "http://www.varno.example/namespace/nc/parameter/maximum-spindle-speed";
    static constexpr const char* FEED_UNIT = "http://www.varno.example/namespace/nc/parameter/feed-unit";
    static constexpr const char* CONSTANT_SURFACE_SPEED =
        "http://www.varno.example/namespace/nc/parameter/constant-surface-speed";
    static constexpr const char* NC_TYPE = "http://www.varno.example/namespace/nc/type";

    // Rapid time model: the first two machine axes move together, the third after them.
    bool rapidXYSimultaneous = false;
    // Maximum rate of each machine axis (length per minute); a rate below 1e-9
    // leaves its axis out of the time.
    double axisRates[3] = {0, 0, 0};
    // Cap of every spindle speed.
    double maximumSpindleSpeed = 1e10;
    // Unit of all results.
    int unit = UNIT_MILLIMETERS;
    // The last context; its plane's rows are the machine axes of the rapid model.
    NCContext context;
    NCTool tool;
    // getUnitFactor(context unit, unit) of the current section.
    double unitFactor = 1.0;
    int sectionCount = 0;
    bool milling = true;
    bool feedPerRevolution = false;
    // Feeds are 1 / minutes.
    bool inverseTimeFeed = false;
    bool constantSurfaceSpeed = false;
    double spindleSpeed = 0;  // revolutions per minute
    // Metres per minute in millimetre contexts, feet per minute in inch contexts.
    double surfaceSpeed = 0;
    NCStatistics document;
    NCStatistics section;
    // No feed / rapid move has been measured since the position became unknown.
    bool feedBoxEmpty = true;
    bool rapidBoxEmpty = true;
    Vector3D position;
    int64_t lastToolNumber = -1;
    // Turning diameters are read from x, else from y.
    bool diameterOnX = false;
    // 0 after a rapid or a tool change, 1 in a lead, 3 in a cutting chain, 2 after
    // a move that ends a chain.
    int chainState = 0;

    NCAnalyze() = default;
    NCAnalyze(const NCAnalyze&) = delete;
    NCAnalyze& operator=(const NCAnalyze&) = delete;

    // A spindle speed seen: widens the section's spindle-speed range.
    bool reserved7(double value) override;
    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool toolChange() override;
    bool beginSection() override;
    bool endSection() override;
    // In revolutions the time is converted at the current spindle speed (0
    // without one).
    bool dwell(double time, uint32_t flags) override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;

    // Called by endSection with the section's record (boxes in the document
    // frame); its answer is endSection's. True here.
    virtual bool sectionAnalysed(const NCStatistics& record);

private:
    enum class ArcKind { CW, CCW, CIRCULAR, CIRCLE_CW, CIRCLE_CCW };

    // The scaled target, with the position taken as the target when both boxes are empty.
    Vector3D beginMove(const Vector3D& to);
    void measureSlope(double slope);
    void measureFeed(double feedRate);
    // The chain state a feed move enters, counting a new fragment.
    void enterChain(uint32_t flags);
    void endFeedMove(const Vector3D& target, uint32_t flags);
    void startFeedBox();
    void measureRapid(const Vector3D& to);
    void measureLinear(const Vector3D& to, double feed, uint32_t flags, bool turningTime);
    void measureArc(ArcKind kind, const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                    double sweep, double feed, uint32_t flags);
    void extendFeedBoxByArc(const Arc3D& arc, const Vector3D& normal, bool fullCircle);

    double feedRate(const Vector3D& received, double feed, double length) const;
    double spindleSpeedAt(double diameter) const;
    // The larger axis time, or the time of the first two axes together plus the third.
    double axisTime(const Vector3D& displacement, bool xySimultaneous) const;
    double turningTime(const Vector3D& from, const Vector3D& to, double feed) const;
    double surfaceFactor() const;

    // Whether the section's boxes hold anything yet; a fresh record's boxes are
    // only placeholders.
    bool sectionFeedBoxSet_ = false;
    bool sectionRapidBoxSet_ = false;
};
