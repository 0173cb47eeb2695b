/*
 * Strings cuts together into passes while tracking where the tool stands. The constructor settles
 * the travel heights once; callers then alternate approach and cutting moves, with retract as
 * needed, and end with finish, which hands the passes over. Every move goes through add, which
 * keeps the position and the up and started flags in step with the passes.
 */
#include "standins/xqkernel/cam/PathBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

double stockUnder(const DropCutter* stock, double x, double y, double clearAbove) {
    if (!stock) {
        return -HUGE_VAL;
    }
    double z = stock->getTipZ(x, y);
    return z == kNoContact ? -HUGE_VAL : std::min(z, clearAbove);
}

double stockTop(const DropCutter* stock) {
    return stock && !stock->getMesh().isEmpty() ? stock->getMesh().getMaximum().z : -HUGE_VAL;
}

PathBuilder::PathBuilder(const Heights& heights, double topZ, const DropCutter* stock) : stock_(stock) {
    topZ = std::max(topZ, stockTop(stock));
    safe_ = std::max(heights.safeDistance, 0.0);
    clearanceZ_ = std::max(heights.clearance, topZ + safe_);
    // With topZ 10, safe distance 1, retract 5 and clearance 15, rapids run at 11, or at 15 with
    // full retract. The next line keeps a higher retract from exceeding the clearance.
    rapidZ_ = heights.fullRetract ? clearanceZ_ : std::max(heights.retract, topZ + safe_);
    rapidZ_ = std::min(rapidZ_, clearanceZ_);
}

void PathBuilder::add(int kind, const std::vector<Move>& moves) {
    if (moves.empty()) {
        return;
    }
    if (passes_.empty() || passes_.back().kind != kind) {
        passes_.push_back(Pass{kind, {}});
    }
    auto& target = passes_.back().moves;
    target.insert(target.end(), moves.begin(), moves.end());
    position_ = moves.back().end;
    started_ = true;
    up_ = kind == kRapid;
}

void PathBuilder::approach(const Vector3D& point, double clearAbove) {
    std::vector<Move> moves;
    double material = std::max(point.z, stockUnder(stock_, point.x, point.y, clearAbove));
    double above = std::min(material + safe_, rapidZ_);
    if (!started_) {
        moves.push_back({kLine, Vector3D(point.x, point.y, clearanceZ_), {}});
    } else {
        // A rapid may have ended low, just above a cut, so being up is not enough: the height is
        // checked before travelling sideways.
        if (!up_ || position_.z < rapidZ_) {
            moves.push_back({kLine, Vector3D(position_.x, position_.y, rapidZ_), {}});
        }
        moves.push_back({kLine, Vector3D(point.x, point.y, rapidZ_), {}});
    }
    moves.push_back({kLine, Vector3D(point.x, point.y, above), {}});
    add(kRapid, moves);
}

void PathBuilder::retract() {
    if (started_ && position_.z < rapidZ_) {
        add(kRapid, {Move{kLine, Vector3D(position_.x, position_.y, rapidZ_), {}}});
    }
}

Toolpath PathBuilder::finish() {
    if (started_ && position_.z < clearanceZ_) {
        add(kRapid, {Move{kLine, Vector3D(position_.x, position_.y, clearanceZ_), {}}});
    }
    return std::move(passes_);
}

std::vector<double> levelsBetween(double top, double bottom, double stepdown) {
    std::vector<double> levels;
    if (stepdown > 0 && top > bottom) {
        // From 10 to 0 by 3 gives 4 levels: 7, 4, 1, 0. The small subtraction keeps an exact
        // division from gaining a level.
        double count = std::ceil((top - bottom) / stepdown - 1e-9);
        if (count > 1e6) {
            throw std::invalid_argument("The stepdown is too small for the depth.");
        }
        for (int k = 1; k < static_cast<int>(count); ++k) {
            levels.push_back(top - k * stepdown);
        }
    }
    levels.push_back(bottom);
    return levels;
}

}  // namespace xqk::cam
