#include "standins/xqkernel/cam/ChordRefinement.h"

#include "standins/xqkernel/cam/DropCutter.h"

namespace xqk::cam {

namespace {

// A move is split once the shrunk tool comes within this share of the
// tolerance of it at a sample: the part can rise a little higher between
// the samples.
constexpr double kMargin = 0.25;

}  // namespace

Cutter shrunkCutter(const Cutter& cutter, double tolerance) {
    Cutter shrunk = cutter;
    shrunk.radialStock -= tolerance;
    shrunk.axialStock -= tolerance;
    return shrunk;
}

bool chordCuts(const DropCutter& shrunk, double reach, double tolerance, const Vector3D& a,
               const Vector3D& b) {
    double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= tolerance / 4) {
        return false;
    }
    auto above = [&](double t) {
        Vector3D p = a + (b - a) * t;
        double z = shrunk.getTipZ(p.x, p.y);
        return z != kNoContact && z > p.z - kMargin * tolerance;
    };
    // Eighths at least, no farther apart than a sixteenth of the reach (a
    // bump of the part narrower than the gaps between samples went unseen),
    // and on a steep move no more than the tolerance apart in height: there
    // the tool's height over the part changes fast from one sample to the next.
    constexpr int kMostSteepSamples = 512;
    const double rise = std::min(std::fabs(b.z - a.z) / tolerance, static_cast<double>(kMostSteepSamples));
    const int count =
        std::max({8, static_cast<int>(std::ceil(length / (reach / 16))), static_cast<int>(std::ceil(rise))});
    for (int k = 1; k < count; ++k) {
        if (above(static_cast<double>(k) / count)) {
            return true;
        }
    }
    return false;
}

void refineOnPart(Toolpath& passes, const DropCutter& part, const DropCutter& shrunk, double tolerance) {
    ChordRefinement<Vector3D> refinement(
        shrunk, shrunk.getReach(), tolerance, [](const Vector3D& p) { return p; },
        [&part](const Vector3D& a, const Vector3D& b) {
            Vector3D m = (a + b) * 0.5;
            double z = part.getTipZ(m.x, m.y);
            return z == kNoContact ? m : Vector3D(m.x, m.y, std::max(z, m.z));
        });
    bool started = false;
    Vector3D at;
    for (Pass& pass : passes) {
        bool refined = pass.kind == kCutting || pass.kind == kTransition;
        std::vector<Move> moves;
        moves.reserve(pass.moves.size());
        for (const Move& move : pass.moves) {
            if (refined && started && move.type == kLine) {
                std::vector<Vector3D> points = refinement.refine({at, move.end});
                for (size_t k = 1; k + 1 < points.size(); ++k) {
                    moves.push_back({kLine, points[k], {}});
                }
            }
            moves.push_back(move);
            at = move.end;
            started = true;
        }
        pass.moves = std::move(moves);
    }
}

}  // namespace xqk::cam
