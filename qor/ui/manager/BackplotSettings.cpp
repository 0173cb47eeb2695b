/*
 * Holds the single shared settings record, starting from the header's defaults.
 */
#include "qor/ui/manager/BackplotSettings.h"

namespace panels {

BackplotSettings BackplotSettings::settings;

}  // namespace panels
