#pragma once
// A fresh host whose operations a test adds one by one, each C-hook operation
// with a parameter set stored in its record (or with damaged bytes there); the
// binding's session and the operation cache are taken anew after each add.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

class OperationCacheTest : public ::testing::Test {
public:
    // Adds an operation of the host type whose data block holds `block`.
    static uint32_t addOperation(int16_t type, const std::vector<uint8_t>& block = {}) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = type;
        if (!block.empty()) {
            mastercam::setMetaInformation(&record, block.data(), block.size());
        }
        const auto id = static_cast<uint32_t>(mastercam::control::addOperation(record));
        MasterCam::beginSession();
        OperationCache::refresh();
        return id;
    }
    // A C-hook operation storing `set`.
    static uint32_t addStored(const Parameters& set) {
        return addOperation(mastercam::OP_TYPE_CHOOK, writeParameterStream(set));
    }

protected:
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
        OperationCache::refresh();
    }

    mastercam::control::HostScope host;
};
