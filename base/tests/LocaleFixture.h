#pragma once
// Tests of the localization share one process-wide state: each starts from and
// leaves a freshly reset one, and uses only records it builds itself.

#include <gtest/gtest.h>

#include "base/locale/LocaleTable.h"

class LocaleStateTest : public ::testing::Test {
protected:
    void SetUp() override { destroyLocales(); }
    void TearDown() override { destroyLocales(); }
};
