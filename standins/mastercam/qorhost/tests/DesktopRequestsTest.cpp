#include "standins/mastercam/qorhost/DesktopRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/Desktop.h"

// What the add-in hands the desktop while the host program runs is printed,
// never opened or started.
TEST(QorhostDesktopRequests, OpensAndStartsBecomeLinesInsteadOfRunning) {
    qorhost::DesktopRequests requests;
    EXPECT_TRUE(platform::launch({"xdg-open", "file:///opt/qor/data/first_time_en.html"}));
    // A program is not started for the add-in, and says so.
    EXPECT_FALSE(platform::launch({"lp", "--", "/tmp/sheet.html"}, "/tmp"));
    EXPECT_EQ(requests.take(), (std::vector<std::string>{
                                   "qorhost: the add-in asks to open file:///opt/qor/data/first_time_en.html",
                                   "qorhost: the add-in asks to start lp -- /tmp/sheet.html (not started)"}));
    EXPECT_TRUE(requests.take().empty());
}
