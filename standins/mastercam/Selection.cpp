/*
 * Keeps the set of hidden levels, saved with the part file, and copies a selection word back into
 * a live entity. A level missing from the set is visible, so an empty set shows everything. Both
 * the queries and the test control lock the host before they touch this state.
 */
#include "standins/mastercam/Selection.h"

#include <set>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/SurfaceControl.h"

namespace mastercam {

namespace {

// The levels the user has hidden.
class LevelTable final : public HostArea {
public:
    std::set<int32_t> hidden;

    void save(PartFileSection& out) const override {
        std::vector<PartFileSection> items;
        for (int32_t level : hidden) {
            PartFileSection item(out.name(), {});
            item.put("level", level);
            items.push_back(std::move(item));
        }
        out.putObjects("hidden", items);
    }
    void load(const PartFileSection& in, Host&) override {
        for (const PartFileSection& item : in.getObjects("hidden")) {
            int64_t level = item.getInteger("level");
            // Checked before the narrowing cast, which would otherwise turn 4294967297 into level
            // 1.
            if (level < INT32_MIN || level > INT32_MAX) {
                item.fail("\"level\" is not a 32-bit number");
            }
            hidden.insert(static_cast<int32_t>(level));
        }
    }
};

}  // namespace

MCHOST_REGISTER_AREA(LevelTable, "levels", 5)

int write_ent_sel(const ent* record) {
    HostLock host;
    // The record passed in is the caller's, so its eptr is looked up before anything is written;
    // only sel is carried over, sel_b and the rest stay as they are.
    DB_LIST_ENT* node = record == nullptr ? nullptr : host->area<EntityDatabase>().find(record->eptr);
    if (node == nullptr) {
        return -1;
    }
    node->record.sel = record->sel;
    return 0;
}

bool is_level_visible(int32_t level) {
    HostLock host;
    return host->area<LevelTable>().hidden.count(level) == 0;
}

namespace control {

void setLevelVisible(int32_t level, bool visible) {
    HostLock host;
    auto& hidden = host->area<LevelTable>().hidden;
    if (visible) {
        hidden.erase(level);
    } else {
        hidden.insert(level);
    }
}

}  // namespace control

}  // namespace mastercam
