// The host's own dialogs run on an operation: the chain and point managers on
// the operation's record, the coolant and misc values dialogs on a record of
// settings. Each is lent the host's current-operation record, which comes back
// as it was whatever the dialog does.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/Exception.h"
#include "standins/mastercam/Chains.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Operations.h"
#include "qor/mastercam/Boundary.h"
#include "qor/mastercam/CurrentOperationScope.h"
#include "qor/mastercam/HostThread.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MyToolProp.h"

namespace {

// One flag per manager, so a report about one does not silence the other.
std::atomic<bool> chainManagerReported{false};
std::atomic<bool> pointManagerReported{false};

// The place the wrong-thread reports name.
SourceLocation bindingLocation(uint32_t line) {
    return SourceLocation{u"qor/mastercam/MasterCam", line, u""};
}

}  // namespace

bool MasterCam::openChainManager(const mastercam::Operation& operation) {
    // Tested before the thread, so an empty handle or identifier 0 is refused without a report.
    if (operation.isEmpty() || operation.getId() == 0) {
        return false;
    }
    if (!mastercam::onHostThread(chainManagerReported, u"MasterCam::openChainManager()",
                                 bindingLocation(610))) {
        return false;
    }
    mastercam::allowSolidChains();
    // The switches are process-wide and are set before the manager runs; they are not put back
    // here.
    mastercam::chain_switches().chain_ent_mask = 142;
    mastercam::chain_switches().chain_mode_default = 1;
    // Lends the operation's record as the current one for both runs below, so it has to stay in
    // scope until the second has returned.
    mastercam::CurrentOperationScope lent(operation.getRecord());
    // The result of the edit run is dropped; the load run that follows decides the answer.
    mastercam::runChainManager(operation.getId(), mastercam::CHAIN_MODE_EDIT);
    return mastercam::runChainManager(operation.getId(), mastercam::CHAIN_MODE_LOAD);
}

bool MasterCam::openPointManager(const mastercam::Operation& operation) {
    if (operation.isEmpty() || operation.getId() == 0) {
        return false;
    }
    if (!mastercam::onHostThread(pointManagerReported, u"", bindingLocation(667))) {
        return false;
    }
    mastercam::CurrentOperationScope lent(operation.getRecord());
    // Starts false, so the answer stays false unless the manager sets it.
    bool ok = false;
    mastercam::point_manager(static_cast<int32_t>(operation.getId()), 0, 1, &ok);
    return ok;
}

Coolant MasterCam::editCoolant(const Coolant& coolant) {
    mastercam::operation* current = mastercam::cur_op();
    // Without a current record there is nothing to lend the dialog, so the settings go back
    // unchanged.
    if (current == nullptr) {
        return coolant;
    }
    // Must precede the first write to the record, because it is what brings the old contents back
    // on every way out.
    mastercam::SavedCurrentOperation saved;
    // The record holds the mode signed: 40000 is stored as -25536, and the cast back to unsigned
    // below gives 40000 again.
    current->tool.coolant = static_cast<int16_t>(coolant.mode);
    std::copy(coolant.channels.begin(), coolant.channels.end(), std::begin(current->coolant_values));
    mastercam::MyToolProp page;
    // The dialog gets pointers into the current record itself, so its edits are read from there
    // afterwards.
    mastercam::run_coolant_dialog(&page, current, &current->tool.coolant, current->coolant_values,
                                  getActiveMachine());
    // The record as the dialog left it, accepted or not.
    Coolant edited = coolant;
    edited.mode = static_cast<uint16_t>(current->tool.coolant);
    std::copy(std::begin(current->coolant_values), std::end(current->coolant_values),
              edited.channels.begin());
    // The result is built before saved is destroyed, so it keeps the edited values although the
    // record then returns to its old state.
    return edited;
}

MiscValues MasterCam::editMiscValues(const MiscValues& values) {
    mastercam::operation* current = mastercam::cur_op();
    if (current == nullptr) {
        return values;
    }
    // Taken before the flag and values are overwritten, for the same reason as in editCoolant.
    mastercam::SavedCurrentOperation saved;
    current->misc_flag = values.flag ? 1 : 0;
    std::copy(values.integers.begin(), values.integers.end(), std::begin(current->misc_integers));
    std::copy(values.reals.begin(), values.reals.end(), std::begin(current->misc_reals));
    mastercam::MyToolProp page;
    // The handler takes no arguments, so the values have to be in the current record before this
    // call and are collected from it after.
    page.OnMiscvalPb();
    MiscValues edited;
    // Only exactly 1 reads as set; a 0 or a 2 in the record gives false.
    edited.flag = current->misc_flag == 1;
    std::copy(std::begin(current->misc_integers), std::end(current->misc_integers), edited.integers.begin());
    std::copy(std::begin(current->misc_reals), std::end(current->misc_reals), edited.reals.begin());
    return edited;
}
