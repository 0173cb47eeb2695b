// An operation record as the host hands it over: any bytes give the add-in's
// data block in every layout without reading outside the record, and any text
// entity of the operation gives its text within the entity's bounds.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mastercam::control::HostScope host;
    auto record = std::make_unique<mastercam::operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
    std::memcpy(static_cast<void*>(record.get()), data, std::min(size, sizeof(mastercam::operation)));
    record->op_idn = 0;  // the host gives the identifier
    record->eptr = nullptr;
    const int32_t id = mastercam::control::addOperation(*record);
    fuzz::check(id > 0, "the host refused a record");

    // The operation's text: the input's first bytes as its characters.
    auto text = std::make_unique<mastercam::ent>();
    std::memset(static_cast<void*>(text.get()), 0, sizeof(mastercam::ent));
    text->id = mastercam::TEXT_ID;
    text->tx.op_idn = id;
    std::memcpy(text->tx.text, data, std::min(size, sizeof text->tx.text));
    mastercam::store_ent(text.get(), nullptr);

    MasterCam::beginSession();
    const mastercam::Operation operation(static_cast<uint32_t>(id));
    const mastercam::MetaBlock block = mastercam::loadMetaBlock(operation);
    fuzz::check(block.content != mastercam::MetaContent::NONE, "no block in a listed operation");
    fuzz::check(block.bytes.size() <= mastercam::kMetaMaximumCurrent, "a block beyond its layout");
    std::array<uint8_t, mastercam::kMetaMaximumCurrent> buffer{};
    mastercam::getMetaInformation(operation.getRecord(), buffer.data(), mastercam::kMetaMaximumCurrent);
    mastercam::getMetaInformationPrevious(operation.getRecord(), buffer.data(),
                                          mastercam::kMetaMaximumPrevious);
    mastercam::getMetaInformationLegacy1(operation.getRecord(), buffer.data(),
                                         mastercam::kMetaMaximumLegacy1);
    mastercam::getMetaInformationLegacy2(operation.getRecord(), buffer.data(),
                                         mastercam::kMetaMaximumLegacy2);

    const std::u16string read = MasterCam::readOperationText(static_cast<uint32_t>(id));
    fuzz::check(read.size() <= 520 && read.find(u'\0') == std::u16string::npos, "a text beyond its entity");
    MasterCam::invalidateSession();
    return 0;
}
