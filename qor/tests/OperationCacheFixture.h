#pragma once
// A fresh host whose operations a test adds one by one, each C-hook operation
// with a parameter set stored in its record (or with damaged bytes there); the
// binding's session and the operation cache are taken anew after each add.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"

class OperationCacheTest : public ::testing::Test {
protected:
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
        OperationCache::refresh();
    }

    // Adds an operation of the host type whose data block holds `block`.
    uint32_t addOperation(int16_t type, const std::vector<uint8_t>& block = {}) {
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
    uint32_t addStored(const Parameters& set) {
        return addOperation(mastercam::OP_TYPE_CHOOK, writeParameterStream(set));
    }

    mastercam::control::HostScope host;
};
