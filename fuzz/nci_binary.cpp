// Binary NCI records of an operation: any bytes, cut into records and stored
// in the host's NCI, import without harm, and the stream always hears the end
// of the document.

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "nc/tests/RecordingStreams.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"

namespace {

// Each record takes this many bytes of the input; the rest of it stays zero,
// as the host keeps records without their zero tails.
constexpr size_t RECORD_BYTES = 96;

mastercam::nci_bin zeroRecord() {
    mastercam::nci_bin record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mastercam::control::HostScope host;
    mastercam::operation op;
    std::memset(static_cast<void*>(&op), 0, sizeof op);
    op.opcode = mastercam::OP_TYPE_CHOOK;
    const int32_t opId = mastercam::control::addOperation(op);
    MasterCam::beginSession();

    bool ok = false;
    mastercam::nci_bin start = zeroRecord();
    start.code = mastercam::NCI_CLEAR;
    mastercam::nci_manager(opId, mastercam::NCI_START, &start, nullptr, &ok);
    for (size_t at = 0; ok && at < size; at += RECORD_BYTES) {
        mastercam::nci_bin record = zeroRecord();
        std::memcpy(static_cast<void*>(&record), data + at, std::min(RECORD_BYTES, size - at));
        mastercam::nci_manager(opId, mastercam::NCI_APPEND, &record, nullptr, &ok);
    }
    mastercam::nci_bin close = zeroRecord();
    close.code = mastercam::NCI_CLOSE;
    mastercam::nci_manager(opId, mastercam::NCI_CLOSE_SECTION, &close, nullptr, &ok);

    for (bool stopAtUnknownCycle : {true, false}) {
        RecordingNCStream stream;
        mastercam::BinaryNCIReader reader(opId);
        reader.setStopAtUnknownCycle(stopAtUnknownCycle);
        reader.import(stream);
        fuzz::check(!stream.calls.empty() && stream.calls.back() == "endDocument",
                    "an import that does not end the document");
    }
    MasterCam::invalidateSession();
    mastercam::OperationTable::getInstance().reload();
    return 0;
}
