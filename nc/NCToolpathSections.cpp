// Operations of NCToolpath over whole sections: link moves between sections of
// one tool, reordering by tool, and the machining time estimate.

#include <algorithm>
#include <cmath>

#include "base/Exception.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"

// Expects the fragments in ascending order of section. With 4 sections, 5 moves in section 0 and 3
// in section 2, the starts become 0, 5, 5 and 8: section 1 takes the start of section 2, and
// section 3 the total.
void NCToolpath::rewriteFirstMoves() {
    // A section without fragments starts where the next one does.
    uint32_t running = 0;
    size_t next = 0;
    for (const Fragment& fragment : fragments) {
        while (next <= fragment.section && next < sections.size())
            sections[next++].firstMove = running;
        running += fragment.getMoveCount();
    }
    while (next < sections.size())
        sections[next++].firstMove = running;
}

namespace {

// A link joins sections that keep the tool and the group and are not wrapped.
bool mayLink(const NCToolpath::Section& a, const NCToolpath::Section& b) {
    return !a.context.axisSubstitution && !b.context.axisSubstitution && a.tool.number == b.tool.number &&
           a.context.sectionGroup == b.context.sectionGroup;
}

}  // namespace

// Puts a rapid fragment between neighbouring fragments of different sections and returns how many
// were added. Ends and axes are compared in machine coordinates, since sections can have different
// frames; the link is then stored in the coordinates of the section it leaves.
size_t NCToolpath::insertLinkMoves() {
    size_t inserted = 0;
    for (auto it = fragments.begin(); it != fragments.end();) {
        auto next = std::next(it);
        if (next == fragments.end())
            break;
        const Fragment& from = *it;
        const Fragment& to = *next;
        // Links already made are not linked again, so a second call adds none.
        if (from.section == to.section || from.section >= sections.size() || to.section >= sections.size() ||
            from.isEmpty() || to.isEmpty() || ((from.flags | to.flags) & Fragment::LINK) != 0 ||
            !mayLink(sections[from.section], sections[to.section])) {
            it = next;
            continue;
        }
        const Vector3D end = sectionPointToMachine(from.section, from.lastPoint());
        const Vector3D start = sectionPointToMachine(to.section, to.firstPoint());
        const Vector3D endAxis = sectionDirectionToMachine(from.section, from.lastAxis());
        const Vector3D startAxis = sectionDirectionToMachine(to.section, to.firstAxis());
        // For unit axes this allows an angle of about 0.8 degrees. Beyond that no single direction
        // would serve to retract from one end and approach the other.
        if (endAxis.dot(startAxis) <= 0.9999) {
            it = next;
            continue;
        }
        // Up along the axis to the higher of the two ends, across, down.
        const double height = std::max(end.dot(endAxis), start.dot(endAxis));
        // With the axis along z, an end at z = 5 and a start at z = 20, the height is 20: the link
        // rises by 15 and crosses, and the fourth point equals the third and is dropped. The leg
        // at the higher end is exactly zero, as its height is subtracted from itself.
        const Vector3D points[4] = {end, end + endAxis * (height - end.dot(endAxis)),
                                    start + endAxis * (height - start.dot(endAxis)), start};
        const uint32_t section = from.section;
        const bool fiveAxis = from.hasDirections() || to.hasDirections();
        Fragment link;
        link.movementType = MovementType::RAPID;
        link.setFlags(Fragment::LINK);
        for (int i = 0; i < 4; ++i) {
            // One of the two vertical legs is always empty; its point is not repeated.
            if (i > 0 && points[i] == points[i - 1])
                continue;
            const Vector3D point = machinePointToSection(section, points[i]);
            if (fiveAxis)
                link.addRapid5D(point, machineDirectionToSection(section, i < 3 ? endAxis : startAxis), 0);
            else
                link.addRapid(point, 0);
        }
        // Where the second section starts at the first one's end there is nothing to link.
        if (link.getMoveCount() < 2) {
            it = next;
            continue;
        }
        minimum = Vector3D::minimum(minimum, link.minimum);
        maximum = Vector3D::maximum(maximum, link.maximum);
        link.section = section;
        moveCount += link.getMoveCount();
        length += link.length;
        if (link.hasDirections())
            flags |= HAS_DIRECTIONS;
        // Inserting into a list keeps `next` valid, and going on from there steps over the new
        // link.
        fragments.insert(next, std::move(link));
        ++inserted;
        it = next;
    }
    if (inserted == 0)
        return 0;
    // Links shift the numbers of all later moves, so what depends on them is rebuilt or dropped.
    // An index or travel table that had not been built stays empty.
    changed = true;
    rewriteFirstMoves();
    if (!index.empty())
        buildDistanceIndex();
    if (!travel.empty())
        buildTravelIndex();
    references.clear();
    referencesSorted = false;
    resetPositions();
    return inserted;
}

// Greedy search for an order with few tool changes. With tools 1, 2 in the first group and 1, 2 in
// the second, sections 0 to 3 come out as 0, 2, 3, 1, which needs one change instead of three.
// Within a group a later section can overtake an earlier one if it uses the tool at hand.
std::vector<uint32_t> NCToolpath::sectionOrderByTool() const {
    // Groups in order of first appearance, each with its sections in order.
    std::vector<int32_t> values;
    std::vector<std::vector<uint32_t>> groups;
    std::vector<size_t> groupOf(sections.size());
    for (uint32_t i = 0; i < sections.size(); ++i) {
        const int32_t value = sections[i].context.sectionGroup;
        const size_t g = static_cast<size_t>(std::find(values.begin(), values.end(), value) - values.begin());
        if (g == values.size()) {
            values.push_back(value);
            groups.emplace_back();
        }
        groups[g].push_back(i);
        groupOf[i] = g;
    }
    // With fewer than two groups the empty result tells orderSectionsByTool() to change nothing.
    if (groups.size() < 2)
        return {};

    std::vector<bool> placed(sections.size(), false);
    // The wide signed result leaves room for -1 beside every possible section number.
    auto firstLeft = [&](const std::vector<uint32_t>& members, auto&& accept) -> int64_t {
        for (uint32_t s : members) {
            if (!placed[s] && accept(s))
                return s;
        }
        return -1;
    };
    auto any = [](uint32_t) { return true; };
    std::vector<uint32_t> order;
    order.reserve(sections.size());
    int64_t current = -1;
    while (order.size() < sections.size()) {
        int64_t chosen = -1;
        if (current >= 0) {
            const uint32_t tool = sections[static_cast<size_t>(current)].tool.number;
            auto sameTool = [&](uint32_t s) { return sections[s].tool.number == tool; };
            const auto& own = groups[groupOf[static_cast<size_t>(current)]];
            // The order of preference is the same tool in the same group, the same tool in any
            // group, then the next section left in the same group. Only when that group is used up
            // does the loop further down take the first section left anywhere.
            chosen = firstLeft(own, sameTool);
            for (size_t g = 0; chosen < 0 && g < groups.size(); ++g)
                chosen = firstLeft(groups[g], sameTool);
            if (chosen < 0)
                chosen = firstLeft(own, any);
        }
        for (size_t g = 0; chosen < 0 && g < groups.size(); ++g)
            chosen = firstLeft(groups[g], any);
        // `chosen` cannot be -1 here: the loop runs only while sections are left, and each section
        // is in exactly one group.
        placed[static_cast<size_t>(chosen)] = true;
        order.push_back(static_cast<uint32_t>(chosen));
        current = chosen;
    }
    return order;
}

// True means that a reordering was carried out, even if the order found equals the present one.
bool NCToolpath::orderSectionsByTool() {
    const std::vector<uint32_t> order = sectionOrderByTool();
    if (order.empty())
        return false;
    reorderSections(order);
    return true;
}

// order[k] is the old number of the section that moves to place k. The order is checked in full
// before anything is changed, so the exception leaves the toolpath as it was.
void NCToolpath::reorderSections(const std::vector<uint32_t>& order) {
    const size_t count = sections.size();
    std::vector<uint32_t> newIndex(count, UINT32_MAX);
    bool valid = order.size() == count;
    for (size_t k = 0; valid && k < count; ++k) {
        // newIndex is the inverse of `order`: {2, 0, 1} gives newIndex {1, 2, 0}. An entry already
        // filled reveals a duplicate, so {0, 0, 1} is refused.
        valid = order[k] < count && newIndex[order[k]] == UINT32_MAX;
        if (valid)
            newIndex[order[k]] = static_cast<uint32_t>(k);
    }
    if (!valid)
        QOR_THROW(RuntimeException(u"The section order is no permutation of the toolpath's sections."));

    // Fragments keep their order within a section; those of no section go last.
    std::vector<std::vector<std::list<Fragment>::iterator>> buckets(count + 1);
    for (auto it = fragments.begin(); it != fragments.end(); ++it)
        buckets[std::min<size_t>(it->section, count)].push_back(it);
    // Splicing moves the list nodes without copying them, so the iterators in the buckets and
    // pointers to fragments stay valid.
    std::list<Fragment> reordered;
    auto take = [&](const std::vector<std::list<Fragment>::iterator>& bucket) {
        for (auto it : bucket)
            reordered.splice(reordered.end(), fragments, it);
    };
    for (uint32_t old : order)
        take(buckets[old]);
    take(buckets[count]);
    fragments.splice(fragments.end(), reordered);
    // Runs after the buckets are emptied, as those were sorted by the old numbers. Fragments of no
    // section keep theirs.
    for (Fragment& fragment : fragments) {
        if (fragment.section < count)
            fragment.section = newIndex[fragment.section];
    }

    std::vector<Section> ordered;
    ordered.reserve(count);
    for (uint32_t old : order)
        ordered.push_back(std::move(sections[old]));
    sections = std::move(ordered);

    changed = true;
    // These steps need the sections and the fragments' numbers in their new order:
    // rewriteFirstMoves() relies on ascending sections, and buildDistanceIndex() adds flags to
    // sections by number.
    rewriteFirstMoves();
    buildDistanceIndex();
    buildTravelIndex();
    references.clear();
    referencesSorted = false;
    resetPositions();
}

namespace {

// How the moves of one section turn into minutes.
struct TimeRule {
    double feedScale = 0;   // 1 / feed factor, or 0
    double rapidScale = 0;  // 1 / rapid rate, or 0
    double spindleLimit = 0;
    bool perRevolution = false;
    double spindleSpeed = 0;
    // Constant surface speed turning: surface speed in the section's unit and
    // the offset added to x before doubling it into a diameter.
    bool constantSurfaceSpeed = false;
    double surfaceSpeed = 0;
    double offset = 0;

    // The segment is timed by the feed of the move it ends at, and a feed of 0 counts as rapid
    // too. A scale of 0 makes its kind of move cost no time.
    double minutes(const NCToolpath::Move& from, const NCToolpath::Move& to) const {
        const double segment = from.point().distanceTo(to.point());
        if (to.feed <= 0)
            return segment * rapidScale;
        const double feed = to.feed;
        if (constantSurfaceSpeed) {
            // The spindle turns at the speed of the mean diameter, up to the limit.
            const double diameter = (std::fabs(2 * (from.x + offset)) + std::fabs(2 * (to.x + offset))) / 2;
            // The speed is surfaceSpeed / (pi * diameter) turns per minute. For diameter 100,
            // length 50, feed 0.2 and surface speed 100000 that is about 318 turns and 0.785
            // minutes. A limit of 200 turns raises the time to 50 / (0.2 * 200) = 1.25, hence the
            // maximum.
            double time = Math::getPi() * diameter * segment / (feed * surfaceSpeed);
            if (spindleLimit > 0)
                time = std::max(time, segment / (feed * spindleLimit));
            return time * feedScale;
        }
        const double rate = perRevolution ? feed * spindleSpeed : feed;
        // Feed per revolution with a standing spindle gives rate 0, which counts as no time
        // instead of dividing by zero.
        return rate > 0 ? segment / rate * feedScale : 0;
    }
};

// Gathers what is constant for a section, so that minutes() needs only the two moves. Without a
// section just the scales and the limit are set, and feeds are read as per minute.
TimeRule timeRule(const NCToolpath::Section* section, double feedFactor, double rapidRate,
                  double spindleLimit) {
    TimeRule rule;
    rule.feedScale = feedFactor > 0 ? 1 / feedFactor : 0;
    rule.rapidScale = rapidRate > 0 ? 1 / rapidRate : 0;
    rule.spindleLimit = spindleLimit;
    if (section == nullptr)
        return rule;
    const NCTool& tool = section->tool;
    const NCContext& context = section->context;
    rule.perRevolution = context.feedUnit == 1;
    // A negative speed in the section means that the tool's own speed applies; a limit above 0
    // then caps either one.
    rule.spindleSpeed = section->spindleSpeed >= 0 ? section->spindleSpeed : tool.spindleSpeed;
    if (spindleLimit > 0)
        rule.spindleSpeed = std::min(rule.spindleSpeed, spindleLimit);
    rule.surfaceSpeed = tool.surfaceSpeed * getUnitFactor(tool.unit, context.unit);
    rule.constantSurfaceSpeed = context.machineType == 1 && tool.spindleMode == 1 && rule.surfaceSpeed > 0;
    // Positions of the tool centre lie the nose radius outside the cut.
    if (context.compensation != 0)
        rule.offset = -tool.insert.cornerRadius * getUnitFactor(tool.unit, context.unit);
    return rule;
}

}  // namespace

// Returns seconds. The sections receive their motion time only; tool changes and dwell time enter
// just the total. The times are zeroed first so that a repeated call does not add to the last
// result.
double NCToolpath::estimateMachiningTime(double feedFactor, double rapidRate, double spindleLimit,
                                         double toolChangeTime) {
    for (Section& section : sections)
        section.machiningTime = 0;
    double minutes = 0;
    size_t toolChanges = 0;
    const Section* last = nullptr;
    uint32_t ruleSection = UINT32_MAX;
    TimeRule rule = timeRule(nullptr, feedFactor, rapidRate, spindleLimit);
    for (const Fragment& fragment : fragments) {
        Section* section = fragment.section < sections.size() ? &sections[fragment.section] : nullptr;
        // The first tool is not counted as a change, and fragments of no section leave `last` as
        // it was.
        if (section != nullptr && last != nullptr && section->tool.number != last->tool.number)
            ++toolChanges;
        if (section != nullptr)
            last = section;
        // The rule is worked out again only when the section changes. The starting rule already
        // fits a fragment whose section is UINT32_MAX.
        if (fragment.section != ruleSection) {
            rule = timeRule(section, feedFactor, rapidRate, spindleLimit);
            ruleSection = fragment.section;
        }
        double fragmentMinutes = 0;
        // Starts at the second move, so the way from one fragment to the next takes no time unless
        // a link fragment covers it.
        for (size_t i = 1; i < fragment.moves.size(); ++i)
            fragmentMinutes += rule.minutes(fragment.moves[i - 1], fragment.moves[i]);
        minutes += fragmentMinutes;
        if (section != nullptr)
            section->machiningTime += fragmentMinutes * 60;
    }
    // With 2.5 minutes of motion, 3 changes of 10 seconds and 4 seconds of dwell this gives 150 +
    // 30 + 4 = 184.
    return minutes * 60 + static_cast<double>(toolChanges) * toolChangeTime + dwellTime;
}
