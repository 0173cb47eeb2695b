/*
 * Keeps the part's named planes and the active plane of each type in one host area, and answers
 * queries from it. An active entry refers to a named plane by number only; the number is looked up
 * at each query, and the entry's view stands in when no such plane is listed. Queries and control
 * calls reach the area through a HostLock. Planes are shared as pointers to const, so a replaced
 * plane is a new object and those already handed out never change.
 */
#include "standins/mastercam/Planes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/PlanesControl.h"

namespace mastercam {

namespace {

// A planeNumber above 0 takes precedence over view. The defaults name no plane, so a type that was
// never set reports view 1.
struct ActivePlane {
    int16_t planeNumber = 0;
    int16_t view = 1;
    bool originOn = false;
    std::array<double, 3> origin{};
};

// Guards each access to the active map. The values have a gap: 2 is not a type.
bool knownType(int type) { return type == PLANE_CONSTRUCTION || type == PLANE_TOOL || type == PLANE_WCS; }

// Plane numbers in the list are unique: addPlane removes the old holder of a number first, and
// load refuses a repeated one. The active map holds exactly the three known types from the start,
// so at() with a known type cannot throw.
class PlaneArea final : public HostArea {
public:
    std::vector<std::shared_ptr<const Plane>> planes;  // the part's order
    std::map<int, ActivePlane> active{{PLANE_CONSTRUCTION, {}}, {PLANE_TOOL, {}}, {PLANE_WCS, {}}};

    // Searches the list in order. Each record is copied out because Convert is the only access a
    // Plane gives to it.
    std::shared_ptr<const Plane> find(int16_t number) const {
        for (const auto& plane : planes) {
            view_ent record;
            plane->Convert(&record);
            if (record.plane_number == number) {
                return plane;
            }
        }
        return nullptr;
    }

    // Named planes are written as whole records in list order, which load restores by appending in
    // the same order.
    void save(PartFileSection& out) const override {
        std::vector<PartFileSection> items;
        for (const auto& plane : planes) {
            view_ent record;
            plane->Convert(&record);
            PartFileSection item(out.name(), {});
            item.putRecord("plane", &record, sizeof record);
            items.push_back(std::move(item));
        }
        out.putObjects("list", items);
        std::vector<PartFileSection> actives;
        for (const auto& [type, plane] : active) {
            PartFileSection item(out.name(), {});
            item.put("type", type);
            item.put("plane", plane.planeNumber);
            item.put("view", plane.view);
            item.putBool("origin_on", plane.originOn);
            item.putRecord("origin", plane.origin.data(), sizeof plane.origin);
            actives.push_back(std::move(item));
        }
        out.putObjects("active", actives);
    }

    // Adds to what the area already holds: planes are appended, and a type missing from "active"
    // keeps its present entry.
    void load(const PartFileSection& in, Host&) override {
        for (const PartFileSection& item : in.getObjects("list")) {
            view_ent record;
            item.getRecord("plane", &record, sizeof record);
            // Numbers start at 1 because 0 means no named plane. A second plane with the same
            // number could never be reached through find().
            if (record.plane_number < 1 || find(record.plane_number) != nullptr) {
                item.fail("\"plane\" is not a new plane number");
            }
            planes.push_back(std::make_shared<const Plane>(record));
        }
        for (const PartFileSection& item : in.getObjects("active")) {
            int64_t type = item.getInteger("type");
            int64_t number = item.getInteger("plane");
            int64_t view = item.getInteger("view");
            // The plane and view numbers are checked at 64 bits before they are narrowed; 40000
            // would otherwise become -25536.
            if (!knownType(static_cast<int>(type)) || number < 0 || number > INT16_MAX || view < 0 ||
                view > INT16_MAX) {
                item.fail("\"type\", \"plane\" or \"view\" is out of range");
            }
            ActivePlane& plane = active[static_cast<int>(type)];
            plane.planeNumber = static_cast<int16_t>(number);
            plane.view = static_cast<int16_t>(view);
            plane.originOn = item.getBool("origin_on");
            item.getRecord("origin", plane.origin.data(), sizeof plane.origin);
        }
    }
};

MCHOST_REGISTER_AREA(PlaneArea, "planes", 6)

// A standard view standing as a plane.
std::shared_ptr<const Plane> viewPlane(int16_t view) {
    view_ent record;
    std::memset(&record, 0, sizeof record);
    // Starts from the identity matrix, so the record holds a usable orientation even if
    // get_view_matrix leaves it as it is. The plane number stays 0, which marks a standard view.
    record.m[0] = record.m[4] = record.m[8] = 1;
    get_view_matrix(view, record.m);
    record.display_number = view;
    return std::make_shared<const Plane>(record);
}

}  // namespace

void Plane::Convert(view_ent* out) const {
    if (out != nullptr) {
        *out = record_;
    }
}

// The caller gets its own copy of the list, so later additions or removals in the host do not
// disturb a loop over it.
std::vector<std::shared_ptr<const Plane>> MastercamPlanes::GetPlanes(bool) const {
    HostLock host;
    return host->area<PlaneArea>().planes;
}

// removePlane does not touch the active entries, so a number may outlive its plane. With plane 5
// set active with view 2 and then removed, this answers view 2. A view's plane is built anew on
// each call, so pointers must not be compared to tell whether the active plane changed.
std::shared_ptr<const Plane> MastercamPlanes::GetActivePlane(int type, bool) const {
    HostLock host;
    const PlaneArea& area = host->area<PlaneArea>();
    if (!knownType(type)) {
        return nullptr;
    }
    const ActivePlane& active = area.active.at(type);
    std::shared_ptr<const Plane> named = active.planeNumber > 0 ? area.find(active.planeNumber) : nullptr;
    return named != nullptr ? named : viewPlane(active.view);
}

int MastercamPlanes::ActiveOriginIsOn(int type) const {
    HostLock host;
    // The type test has to come first, since at() throws for a key the map lacks.
    return knownType(type) && host->area<PlaneArea>().active.at(type).originOn ? 1 : 0;
}

// Gives the stored origin whether or not it is switched on; ActiveOriginIsOn tells that. It is the
// active entry's own origin, not the one in the named plane's record.
void MastercamPlanes::GetActiveOrigin_p_3d(int type, double point[3], bool) const {
    HostLock host;
    if (point == nullptr) {
        return;
    }
    std::array<double, 3> origin{};
    if (knownType(type)) {
        origin = host->area<PlaneArea>().active.at(type).origin;
    }
    std::copy(origin.begin(), origin.end(), point);
}

// Needs no lock of its own: GetActivePlane takes it, and the plane returned is immutable and kept
// alive by the pointer.
int MastercamPlanes::GetActiveViewNo(int type) const {
    std::shared_ptr<const Plane> plane = GetActivePlane(type, false);
    if (plane == nullptr) {
        return 0;
    }
    view_ent record;
    plane->Convert(&record);
    return record.display_number;
}

int MastercamPlanes::GetOperationViewNo(const op_plane& block) const {
    HostLock host;
    // A listed plane decides the answer by itself, even when the block's matrix differs. A number
    // no longer listed falls through to the matrix search.
    if (block.plane_number > 0) {
        std::shared_ptr<const Plane> named = host->area<PlaneArea>().find(block.plane_number);
        if (named != nullptr) {
            view_ent record;
            named->Convert(&record);
            return record.display_number;
        }
    }
    int view = 0;
    bool found = false;
    find_view_m(block.m, &view, false, &found);
    return found ? view : 0;
}

MastercamPlanes Cnc::Globals::Planes::GetPlanes() { return MastercamPlanes(); }

namespace control {

// Callers keep the number at 1 or more, since load refuses a saved plane with a smaller one.
void addPlane(int16_t number, const std::array<double, 9>& matrix, const std::array<double, 3>& origin,
              int16_t displayNumber, const std::u16string& name) {
    HostLock host;
    view_ent record;
    // Clears the reserved bytes and the tail of the name too, as save writes the record byte for
    // byte.
    std::memset(&record, 0, sizeof record);
    record.plane_number = number;
    std::copy(matrix.begin(), matrix.end(), record.m);
    std::copy(origin.begin(), origin.end(), record.origin);
    record.display_number = displayNumber;
    // At most 79 of the 80 characters are copied, so the last one stays zero and ends the text.
    std::copy_n(name.begin(), std::min(name.size(), std::size(record.name) - 1), record.name);
    // Removing first keeps the number unique and moves a replaced plane to the end. removePlane
    // takes the host lock again while it is held here, so HostLock must allow nesting.
    removePlane(number);
    host->area<PlaneArea>().planes.push_back(std::make_shared<const Plane>(record));
    if (displayNumber > 8) {
        setView(displayNumber, matrix, origin);
    }
}

// An unknown number changes nothing. Callers that still hold the removed plane keep it alive
// through their pointers.
void removePlane(int16_t number) {
    HostLock host;
    auto& planes = host->area<PlaneArea>().planes;
    std::erase_if(planes, [number](const std::shared_ptr<const Plane>& plane) {
        view_ent record;
        plane->Convert(&record);
        return record.plane_number == number;
    });
}

void setActivePlane(int type, int16_t planeNumber, int16_t view, bool originOn,
                    const std::array<double, 3>& origin) {
    HostLock host;
    // Tested before the map is indexed, because operator[] would insert an unknown type, which
    // save would write and load then refuse. The plane number is not looked up here, so it may
    // name a plane added later.
    if (knownType(type)) {
        host->area<PlaneArea>().active[type] = ActivePlane{planeNumber, view, originOn, origin};
    }
}

}  // namespace control

}  // namespace mastercam
