#include "qor/operation/LegacyParameters.h"

#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordImport.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"

bool importLegacyParameters(const mastercam::Operation& operation, Parameters& set) {
    LegacyParameterRecord record;
    const bool imported = importFromOperation(record, operation.getId());
    record.toParameters(set);
    // The record keeps the operation's coolant with its tool; the set keeps it
    // apart, and writes it back into the operation when saved.
    set.coolant = record.tool.tool.hostCoolant;
    return imported;
}
