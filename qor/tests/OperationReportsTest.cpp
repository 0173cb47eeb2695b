#include "qor/ui/reports/OperationReports.h"

#include <gtest/gtest.h>

#include "qor/SettingsStartup.h"
#include "qor/tests/ReportTestSupport.h"

using namespace reporttest;

namespace {

class OperationReportsTest : public ReportTest {};

}  // namespace

TEST_F(OperationReportsTest, BothPagesInTheFolder) {
    const fs::path out = folder / "out" / "reports";
    std::u16string error;
    ASSERT_TRUE(writeOperationReports(addOperation(linesOnly), fromUTF8(out.string()), u"1-finishing", error))
        << toUTF8(error);
    EXPECT_EQ(htmlText(out / "1-finishing.html", "//*[@id='operation-id']"), "1");
    EXPECT_EQ(htmlText(out / "1-finishing-statistics.html", "//*[@id='description']"), "1 - Finishing");
    for (const char* companion : {"tool1.bmp", "varno-integration-logo.png", "ncstats.css"}) {
        EXPECT_TRUE(fs::exists(out / companion)) << companion;
    }

    // An operation of the host's own has no setup sheet: the text says which page failed.
    error.clear();
    EXPECT_FALSE(writeOperationReports(addOperation(Parameters(), linesOnly, 1), fromUTF8(out.string()),
                                       u"2-host", error));
    EXPECT_EQ(toUTF8(error), "Failed to write the report '" + (out / "2-host.html").string() + "'.");
    EXPECT_FALSE(fs::exists(out / "2-host-statistics.html"));
}

// A batch run beside the add-in module starts from nothing: the preferences
// come from the settings (the stylesheet folder "stylesheets" when unset).
TEST_F(OperationReportsTest, PreparedForABatchRun) {
    resetSettingsStartup();
    ApplicationContext::destroy();
    Options::options().set(Options::Values());
    const uint32_t id = addOperation(linesOnly);
    prepareOperationReports();
    ASSERT_NE(ApplicationContext::getInstance(), nullptr);
    EXPECT_EQ(Options::options().get(&Options::Values::stylesheetFolder), u"stylesheets");
    std::u16string error;
    EXPECT_TRUE(writeOperationReports(id, fromUTF8((folder / "out").string()), u"1-finishing", error))
        << toUTF8(error);
    resetSettingsStartup();
}
