#pragma once
// Assembles a toolpath pass by pass and links its cuts: rapids at the retract
// or clearance height between cuts, feeds down from the safe distance.

#include <cmath>

#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

class DropCutter;

// Linking heights, absolute tool-tip Z in millimetres.
struct Heights {
    double clearance = 0;
    double retract = 0;
    double safeDistance = 1;
    // True: every retract goes to the clearance height, else to the retract height.
    bool fullRetract = false;
};

class PathBuilder {
public:
    // topZ: the highest tip height any cut reaches; rapids stay at least the
    // safe distance above it whatever the heights say. `stock`, when given, is
    // the tool over the material not cut yet: rapids stay the safe distance
    // above its top and come down only to the safe distance above it.
    PathBuilder(const Heights& heights, double topZ, const DropCutter* stock = nullptr);

    bool hasStarted() const { return started_; }
    bool isUp() const { return up_; }
    const Vector3D& getPosition() const { return position_; }

    // A rapid pass to the safe distance above `point`, or above the stock
    // under it where that stands higher: the first one comes down from the
    // clearance height, later ones travel at the rapid height. `clearAbove`:
    // what the caller knows, that no stock is left above that height there.
    void approach(const Vector3D& point, double clearAbove = HUGE_VAL);
    // Appends moves as a pass of the kind (merged into the last pass when it is
    // of the same kind); the tool is then down.
    void add(int kind, const std::vector<Move>& moves);
    void lineTo(int kind, const Vector3D& point) { add(kind, {Move{kLine, point, {}}}); }
    // A rapid pass straight up to the rapid height.
    void retract();
    // The closing rapid to the clearance height; answers the toolpath.
    Toolpath finish();

    double getRapidZ() const { return rapidZ_; }
    double getClearanceZ() const { return clearanceZ_; }
    double getSafeDistance() const { return safe_; }

private:
    Toolpath passes_;
    const DropCutter* stock_;
    Vector3D position_;
    double rapidZ_;
    double clearanceZ_;
    double safe_;
    bool started_ = false;
    bool up_ = true;
};

// The stock's tip height at the point, no higher than `clearAbove`; -HUGE_VAL
// without a stock or where none lies under the tool.
double stockUnder(const DropCutter* stock, double x, double y, double clearAbove);
// The highest tip height of the stock the tool meets anywhere; -HUGE_VAL without one.
double stockTop(const DropCutter* stock);

// Tip heights of the levels from below top down to bottom, at most stepdown
// apart; just the bottom when the stepdown is not positive.
std::vector<double> levelsBetween(double top, double bottom, double stepdown);

}  // namespace xqk::cam
