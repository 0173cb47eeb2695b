#pragma once
// A fresh host holding one C-hook operation, with a session of the binding
// started on the test's thread for each test.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/locale/LocaleTable.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"

class HostOperationTest : public ::testing::Test {
protected:
    // `prepare` fills in the operation's record before the host takes it.
    void startWith(const std::function<void(mastercam::operation&)>& prepare) {
        // The host of the test numbers its operations from 1 again: nothing the
        // add-in kept of another test's operations of those numbers stays.
        OperationCache::reset();
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        prepare(record);
        opId = mastercam::control::addOperation(record);
        MasterCam::beginSession();
    }
    void SetUp() override {
        startWith([](mastercam::operation&) {});
    }
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    mastercam::Operation operation() { return mastercam::Operation(static_cast<uint32_t>(opId)); }

    mastercam::control::HostScope host;
    int32_t opId = 0;
};

// The same with the built-in texts and the add-in's application context, as a
// regeneration needs them.
class HostApplicationTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
        ApplicationContext::create();
    }
    void TearDown() override {
        ApplicationContext::destroy();
        HostOperationTest::TearDown();
    }
};
