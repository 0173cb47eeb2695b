#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Module.h"
#include "base/locale/LocaleTable.h"
#include "qor/Options.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/HostControl.h"

namespace control = mastercam::control;

namespace {

struct ModuleCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

// The built add-in library loaded by its absolute path, as the host loads it:
// a second copy of the add-in beside the one linked into this program, over
// the same host library.
class HookModuleTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        module.reset(dlopen(QOR_HOOK_FILE, RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(module, nullptr) << dlerror();
    }
    void TearDown() override {
        setHookWork(HookEntry::Parameters, {});
        Options::options().setKeepModuleResident(true);
        HostOperationTest::TearDown();
    }
    template <class Function>
    Function* entry(const char* name) {
        return reinterpret_cast<Function*>(dlsym(module.get(), name));
    }

    std::unique_ptr<void, ModuleCloser> module;
};

}  // namespace

TEST_F(HookModuleTest, TheHostCallsTheEntriesByName) {
    auto* version = entry<int(int)>("m_version");
    auto* left = entry<void(void*, char*)>("hook_nci_left");
    auto* init = entry<int()>("hook_init");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(version(2450), 2450);
    char flag = 0;
    left(nullptr, &flag);
    EXPECT_EQ(flag, 1);
    // The module's message reaches the one host state this program shares.
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{
                  "Lumaro for Mastercam: This operation is currently being initialized by the user."});
    EXPECT_EQ(dlsym(module.get(), "dispatchHook"), nullptr);
}

TEST_F(HookModuleTest, ASecondCopyFindsTheLockOfTheFirst) {
    Options::options().setKeepModuleResident(false);
    auto* regenerate = entry<int()>("hook_regenerate");
    ASSERT_NE(regenerate, nullptr);
    int nested = -1;
    setHookWork(HookEntry::Parameters, [&](uint32_t) {
        nested = regenerate();
        return true;
    });
    EXPECT_EQ(dispatchHook(HookEntry::Parameters), true);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{"Lumaro for Mastercam: The C-hook is already running from '" +
                                       toUTF8(getModulePath(getThisModule())) + "'."});
}
