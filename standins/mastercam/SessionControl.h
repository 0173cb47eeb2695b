#pragma once
// Test control of the host's user interface and session: what the user does
// next (events, picks, selections), and what the interface shows.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

MCHOST_API std::u16string statusBarText();
// The prompt area's lines (write_nl starts a new one).
MCHOST_API std::vector<std::u16string> promptLines();

// The next event: a key (kind 1) or a click (kind 2); without one the user escapes.
MCHOST_API void queueEvent(int32_t kind, int32_t key = 0);
// What the user does in the add-in's windows while the host next waits for an
// event (closing a panel, say); run on the waiting thread before the wait
// takes its event.
MCHOST_API void queueWaitAction(std::function<void()> action);
// The next pick: a point, or nullopt when the user escapes; without one the user escapes.
MCHOST_API void queuePick(std::optional<std::array<double, 3>> point);
// The entities the user selects next (those of other kinds are not offered);
// without a queued selection nothing is selected.
MCHOST_API void queueSelection(std::vector<DB_LIST_ENT*> entities);

// Sets both selection words of an entity; false for an unknown node.
MCHOST_API bool setSelectionBits(DB_LIST_ENT* eptr, int32_t sel, int32_t selB);

MCHOST_API int repaintCount();
MCHOST_API void setScreenUnitSize(double u, double v);
MCHOST_API void setMainFrame(bool exists);
MCHOST_API void setGeometryFileName(const std::u16string& path);
MCHOST_API void setPostMode(int mode);

}  // namespace mastercam::control
