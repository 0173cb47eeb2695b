/*
 * Gives the fixture the calling thread's id, by which TearDown finds leftover windows.
 */
#include "platform/ui/tests/UiTestSupport.h"

#include "platform/os/Threads.h"

namespace uitest {

uint32_t UiTest::getWindowThreadIdOfThisThread() { return platform::currentThreadId(); }

}  // namespace uitest
