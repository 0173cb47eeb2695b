// The host's main window: a window of the window system that its object
// views, on the thread that runs the add-in's entries.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/Threads.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Session.h"

namespace {

namespace ui = platform::ui;
using namespace mastercam;

TEST(MainFrameTest, AWindowOfTheWindowSystemOnTheThreadOfTheAddInsEntries) {
    control::HostScope host;
    CMainFrame* frame = get_MainFrame();
    ASSERT_NE(frame, nullptr);
    const ui::WindowHandle first = frame->m_hWnd;
    ASSERT_TRUE(ui::isWindow(first));
    EXPECT_TRUE(ui::isWindowVisible(first));
    EXPECT_EQ(ui::getWindowThreadId(first), platform::currentThreadId());

    // What the object is asked reaches the window, and keys posted to it wait for get_event.
    EXPECT_TRUE(frame->SetProp(u"lock", 7));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ui::getProp(first, u"lock")), 7u);
    EXPECT_EQ(frame->RemoveProp(u"lock"), 7u);
    frame->EnableWindow(false);
    EXPECT_FALSE(ui::isWindowEnabled(first));
    frame->EnableWindow(true);
    EXPECT_TRUE(frame->PostMessage(ui::WM_KEYDOWN, 'Q', 0));
    MCEvent event{};
    EXPECT_EQ(get_event(u"wait", &event, 0, 0, 0), 1);
    EXPECT_EQ(event.key, 'Q');

    // Once the host runs the entries on a thread of its own, the window is
    // that thread's, and the one of the thread that made the host is gone.
    uint32_t owner = 0;
    uint32_t entries = 0;
    bool disabled = false;
    control::runOnInterfaceThread([&] {
        CMainFrame* there = get_MainFrame();
        owner = ui::getWindowThreadId(there->m_hWnd);
        entries = platform::currentThreadId();
        there->EnableWindow(false);
        disabled = !there->IsWindowEnabled();
        there->EnableWindow(true);
    });
    EXPECT_EQ(owner, entries);
    EXPECT_NE(entries, platform::currentThreadId());
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(ui::isWindow(first));
}

}  // namespace
