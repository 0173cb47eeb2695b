/*
 * Gives an operation's open sheet its geometry by driving the page's controls and answering the
 * host's prompts in advance. chooseGeometry maps the strategy to a kind of geometry, collects
 * matching records by walking the part's database, queues them as the answer to a selection or
 * chaining, and then clicks the button that asks for it. The queue lives in the host's control
 * layer, so an answer has to be queued before its click. Collectors return nothing when the part
 * lacks the geometry, and the choice then ends with false before the button concerned is clicked.
 */
#include "standins/mastercam/qorhost/GeometryChoice.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "geometry/Vector3D.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/Surfaces.h"

namespace qorhost {

namespace {

namespace control = mastercam::control;
namespace ui = platform::ui;

// The geometry page's controls the program uses.
constexpr int32_t kAddSurfaces = 1029;
// Serves closed chains, guide curves and drill points alike; the queued chaining answer decides
// what gets added.
constexpr int32_t kAddBoundaries = 1028;
constexpr int32_t kTree = 1034;
constexpr int32_t kChainType = 1480;
// openTab compares this with the sheet's tab titles as a whole, so it has to equal the title
// exactly.
const std::u16string kGeometryTab = u"Geometry";
const std::u16string kDrillType = u"Drill";
// The drilling page: the holes' bottom, measured from the bottom of the hole.
constexpr int32_t kDrillBottom = 1555;
const std::u16string kDrillingTab = u"Drilling";
// Points have no hole below them: the user drills this deep below each.
const std::u16string kDrillDepth = u"-5";
// A surface is a wall when every triangle of it stands steeper than this.
constexpr double kWallSteepness = std::numbers::pi / 3;
// Morph blends from one guide curve to the other.
constexpr size_t kGuideCurves = 2;

bool isLive(const mastercam::ent& record) { return (record.flags & mastercam::ENT_LIVE) != 0; }

// Takes solids as well as surfaces, unlike partWalls, which looks at surfaces alone.
std::vector<mastercam::DB_LIST_ENT*> partSurfaces() {
    std::vector<mastercam::DB_LIST_ENT*> surfaces;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        if (record != nullptr && isLive(*record) &&
            (record->id == mastercam::SURF_ID || record->id == mastercam::SOLID_ID)) {
            surfaces.push_back(node);
        }
    }
    return surfaces;
}

// A surface whose every triangle stands steeper than kWallSteepness (a
// surface that cannot be read is none).
bool isWall(const mastercam::ent& surface) {
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    mastercam::init_poly_space(0);
    const int triangles = mastercam::generate_surf_triangles(&surface, 0.01, &indices, &points, &pointCount);
    // Without this check a surface with no triangles would pass the loop below untested and count
    // as a wall.
    if (triangles <= 0) {
        return false;
    }
    for (int t = 0; t < triangles; ++t) {
        Vector3D corner[3];
        for (int k = 0; k < 3; ++k) {
            // Three indices make a triangle and three doubles a point: corner 1 of triangle 2 is
            // indices[7], and if that holds 4, its coordinates are points[12] to points[14].
            const int32_t index = indices[3 * t + k];
            if (index < 0 || index >= pointCount) {
                return false;
            }
            corner[k] = Vector3D(points[3 * index], points[3 * index + 1], points[3 * index + 2]);
        }
        // The cross product is left unnormalised, so the test below scales its limit by the
        // normal's length instead of dividing. A triangle of no area gives 0 > 0, which is false,
        // and so does not disqualify the surface.
        const Vector3D normal = (corner[1] - corner[0]).cross(corner[2] - corner[0]);
        // The normal of a wall's triangle lies near the horizontal plane.
        if (std::abs(normal.z) > normal.getLength() * std::cos(kWallSteepness)) {
            return false;
        }
    }
    return true;
}

bool isCurve(const mastercam::ent& record) {
    return record.id == mastercam::L_ID || record.id == mastercam::A_ID || record.id == mastercam::S_ID ||
           record.id == mastercam::NB_ID;
}

// The first chain of the part's operations of the kind (closed curves, or
// points), as the user would chain the same geometry again: untyped.
std::optional<control::ChainSpec> partChain(bool points) {
    // Works in two passes: the first stops at a matching header, the second gathers the members
    // that point back to it. Members may therefore stand before or after their header in the
    // database.
    mastercam::DB_LIST_ENT* header = nullptr;
    control::ChainSpec chain;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr && header == nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        // The closed flag matters for curves only; a point chain is accepted whatever it says.
        if (record != nullptr && isLive(*record) && record->id == mastercam::ASSOC_ID &&
            record->tp.kind == mastercam::ASSOC_CHAIN_HEADER && (record->tp.point == 1) == points &&
            (points || record->tp.closed == 1)) {
            header = node;
            chain.point = points;
            chain.closed = !points;
        }
    }
    if (header == nullptr) {
        return std::nullopt;
    }
    chain.role = '\0';
    control::HostChainSpec whole;
    whole.closed = chain.closed;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        if (record == nullptr || !isLive(*record) || record->id != mastercam::ASSOC_ID ||
            record->tp.kind != mastercam::ASSOC_CHAIN_MEMBER || record->tp.header != header) {
            continue;
        }
        const control::ChainMember member{record->tp.eptr, record->tp.reversed == 1};
        // Three points become three parts of one member each, while four curves become one closed
        // part of four members, in database order.
        if (points) {
            chain.parts.push_back({{member}, false});
        } else {
            whole.members.push_back(member);
        }
    }
    if (!points) {
        chain.parts.push_back(whole);
    }
    // A header without members leaves no parts for points, but one empty part for curves, so both
    // forms are tested.
    if (chain.parts.empty() || chain.parts.front().members.empty()) {
        return std::nullopt;
    }
    return chain;
}

bool openTab(ui::UiDriver& driver, const std::u16string& title) {
    const std::vector<std::u16string> titles = driver.tabTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] == title) {
            return driver.clickTab(static_cast<int32_t>(i));
        }
    }
    return false;
}

bool chainGuideCurves(ui::UiDriver& driver) {
    control::ChainingAnswer answer;
    answer.chains = partGuideCurves();
    if (answer.chains.empty()) {
        return false;
    }
    control::queueChaining(answer);
    if (!driver.click(kAddBoundaries)) {
        return false;
    }
    driver.pump();
    return true;
}

bool chainTheGeometry(ui::UiDriver& driver, bool points) {
    const std::optional<control::ChainSpec> chain = partChain(points);
    if (!chain) {
        return false;
    }
    control::ChainingAnswer answer;
    answer.chains.push_back(*chain);
    control::queueChaining(answer);
    if (!driver.click(kAddBoundaries)) {
        return false;
    }
    driver.pump();
    if (!points) {
        return true;
    }
    // The drill points are the point chain typed so.
    const ui::WindowHandle tree = driver.control(kTree);
    // The chain type is set for the item selected in the tree, so the first root item is clicked
    // before the type is chosen. An empty tree yields null and ends the step with false.
    const auto item =
        reinterpret_cast<ui::TreeItemHandle>(ui::sendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_ROOT, 0));
    return item != nullptr && driver.treeClick(kTree, item) && driver.select(kChainType, kDrillType);
}

}  // namespace

std::vector<mastercam::DB_LIST_ENT*> partWalls() {
    std::vector<mastercam::DB_LIST_ENT*> walls;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        if (record != nullptr && isLive(*record) && record->id == mastercam::SURF_ID && isWall(*record)) {
            walls.push_back(node);
        }
    }
    return walls;
}

std::vector<control::ChainSpec> partGuideCurves() {
    // Entities held by closed chains are collected first, because a curve can precede the chain
    // records that refer to it.
    std::set<mastercam::DB_LIST_ENT*> boundaries;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        if (record == nullptr || !isLive(*record) || record->id != mastercam::ASSOC_ID ||
            record->tp.kind != mastercam::ASSOC_CHAIN_MEMBER) {
            continue;
        }
        const mastercam::ent* header = mastercam::db_record(record->tp.header);
        if (header != nullptr && header->tp.closed == 1) {
            boundaries.insert(record->tp.eptr);
        }
    }
    std::vector<control::ChainSpec> chains;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start();
         node != nullptr && chains.size() < kGuideCurves; node = mastercam::db_next(node)) {
        const mastercam::ent* record = mastercam::db_record(node);
        // Only membership in a closed chain rules a curve out; one used by an open chain can still
        // be a guide.
        if (record != nullptr && isLive(*record) && isCurve(*record) && boundaries.count(node) == 0) {
            control::ChainSpec chain = control::makeChain({{node}}, false);
            chain.role = '\0';
            chains.push_back(std::move(chain));
        }
    }
    // One curve alone is dropped, so callers get either both guides or an empty list.
    if (chains.size() < kGuideCurves) {
        chains.clear();
    }
    return chains;
}

GeometryKind geometryKindOf(const std::string& strategy) {
    if (strategy == "drilling") {
        return GeometryKind::DRILL_POINTS;
    }
    if (strategy == "pocket_2d" || strategy == "contour_2d" || strategy == "adaptive_clearing_2d") {
        return GeometryKind::CHAIN;
    }
    if (strategy == "morph") {
        return GeometryKind::GUIDE_CURVES;
    }
    if (strategy == "swarf") {
        return GeometryKind::WALLS;
    }
    // Any other name, including an unknown one, is treated as surface machining.
    return GeometryKind::SURFACES;
}

bool chooseGeometry(ui::WindowHandle sheet, const std::string& strategy) {
    ui::UiDriver driver(sheet);
    if (!openTab(driver, kGeometryTab)) {
        return false;
    }
    driver.pump();
    const GeometryKind kind = geometryKindOf(strategy);
    if (kind == GeometryKind::CHAIN) {
        return chainTheGeometry(driver, false);
    }
    if (kind == GeometryKind::GUIDE_CURVES) {
        return chainGuideCurves(driver);
    }
    // Drilling takes this path too, so a part with points but no surface or solid fails here,
    // before its points are chained.
    const std::vector<mastercam::DB_LIST_ENT*> surfaces =
        kind == GeometryKind::WALLS ? partWalls() : partSurfaces();
    if (surfaces.empty()) {
        return false;
    }
    control::queueSelection(surfaces);
    if (!driver.click(kAddSurfaces)) {
        return false;
    }
    driver.pump();
    if (kind != GeometryKind::DRILL_POINTS) {
        return true;
    }
    // The points are chained while the geometry tab is still open, since the boundary button and
    // the tree belong to that page; the drilling tab follows.
    if (!chainTheGeometry(driver, true) || !openTab(driver, kDrillingTab)) {
        return false;
    }
    driver.pump();
    return driver.type(kDrillBottom, kDrillDepth) && driver.leave(kDrillBottom);
}

}  // namespace qorhost
