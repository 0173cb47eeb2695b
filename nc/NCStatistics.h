#pragma once
// The statistics of one section or of a whole NC program, as the statistics
// analyser (nc/NCAnalyze.h) measures them. Lengths are in the analyser's unit,
// angles in radians, feeds in length units per minute, feedTime in minutes and
// dwellTime in seconds. Each minimum/maximum pair has a "set" flag; while it is
// false the pair means nothing. A fresh record has every number 0 and every
// flag false, except millingSeen and turningSeen, which start true.

#include "geometry/BoundingBox3D.h"

class NCStatistics {
public:
    int sectionNumber = 0;  // 1 for the first section
    bool millingSeen = true;
    bool turningSeen = true;
    bool slopeSet = false;
    double minimumSlope = 0;
    double maximumSlope = 0;
    bool radiusSet = false;  // end radius of arcs and circles
    double minimumRadius = 0;
    double maximumRadius = 0;
    bool sweepSet = false;
    double minimumSweep = 0;
    double maximumSweep = 0;
    bool chordSet = false;
    double minimumChord = 0;
    double maximumChord = 0;
    double leadDistance = 0;
    double cuttingDistance = 0;
    double rapidDistance = 0;
    double squaredLengthSum = 0;  // of every move
    double linearDistance = 0;    // straight moves, rapids included
    double circularDistance = 0;  // arcs and circles
    int operationCount = 0;       // moves, dwells and tool changes
    double minimumSpindleSpeed = 0;
    double maximumSpindleSpeed = 0;
    bool feedSet = false;
    double minimumFeedrate = 0;
    double maximumFeedrate = 0;
    double feedTime = 0;  // every move
    double dwellTime = 0;
    // Runs of consecutive rapid, lead and cutting moves.
    int rapidFragments = 0;
    int leadFragments = 0;
    int cuttingFragments = 0;
    int toolChanges = 0;
    int rapidMoves = 0;
    int leadMoves = 0;
    int cuttingMoves = 0;
    int linearMoves = 0;  // rapids included
    int xyMoves = 0;      // arcs and circles by plane
    int xzMoves = 0;
    int yzMoves = 0;
    int arcMoves = 0;  // arcs, circles not included
    int cwMoves = 0;
    int ccwMoves = 0;
    int reservedCounter1 = 0;
    int reservedCounter2 = 0;
    int dwells = 0;
    BoundingBox3D feedBox;
    BoundingBox3D rapidBox;

    // Adds a later section: the ranges widen, distances, times and counters add
    // up, and each box widens by the section's (or is taken over while this record
    // has none) when the section made feed moves, lead or cutting (feed box), or
    // rapid moves (rapid box). The spindle-speed range and the section number stay.
    void addSection(const NCStatistics& section, bool milling);

    // The box of every move: the feed box and the rapid box united, coordinate
    // by coordinate. A box whose moves were never made (no feed moves, no rapid
    // moves) is only a placeholder and stays out; with neither, a zero box.
    BoundingBox3D getBoundingBox() const;
    // (lead + cutting distance) / feed time, or 0 for a feed time below 1e-9.
    double getAverageFeedrate() const;
    // Rapid, straight and circular moves (rapid ones count twice, as the
    // straight count holds them too).
    int getMoveCount() const;
    // Feed moves of either chain role: the moves the feed box holds.
    int getFeedMoveCount() const { return leadMoves + cuttingMoves; }
};
