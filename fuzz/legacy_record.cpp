// An operation's data area holding any bytes where a legacy record is looked
// for: the first input byte picks the arrangement the rest is placed with.
// The import answers true or false, never reads outside the area, and the set
// it converts into holds only finite percentages.

#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/operation/LegacyParameters.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/DataAreaLayouts.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    mastercam::control::HostScope host;
    auto record = std::make_unique<mastercam::operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
    record->opcode = mastercam::OP_TYPE_CHOOK;
    qortest::placeDataArea(*record, data[0] % 4, std::span<const uint8_t>(data + 1, size - 1));
    const int32_t id = mastercam::control::addOperation(*record);
    fuzz::check(id > 0, "the host refused a record");

    MasterCam::beginSession();
    Parameters set;
    importLegacyParameters(mastercam::Operation(static_cast<uint32_t>(id)), set);
    fuzz::check(std::isfinite(set.get<double>(ParameterID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT)),
                "a percentage that is not finite");
    MasterCam::invalidateSession();
    return 0;
}
