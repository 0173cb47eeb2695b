#pragma once
// Windows for the window-system tests: a class whose procedure logs every
// message and lets a test handle some itself, and a fixture that leaves the
// calling thread as it found it.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/Types.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace uitest {

using namespace platform::ui;

struct Logged {
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

// What the recording procedure saw, from any thread.
class Recorder {
public:
    using Handler = std::function<std::optional<LResult>(WindowHandle, uint32_t, WParam, LParam)>;

    static Recorder& instance() {
        static Recorder recorder;
        return recorder;
    }
    void add(const Logged& entry) {
        std::lock_guard<std::mutex> guard(lock_);
        log_.push_back(entry);
    }
    std::vector<Logged> log() {
        std::lock_guard<std::mutex> guard(lock_);
        return log_;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        log_.clear();
    }
    // The messages of the given kinds, in order.
    std::vector<Logged> only(std::initializer_list<uint32_t> messages) {
        std::vector<Logged> out;
        for (const Logged& l : log()) {
            for (uint32_t m : messages) {
                if (l.message == m) {
                    out.push_back(l);
                }
            }
        }
        return out;
    }
    Handler handler;

private:
    std::mutex lock_;
    std::vector<Logged> log_;
};

inline LResult recordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    Recorder& recorder = Recorder::instance();
    recorder.add({window, message, wParam, lParam});
    if (recorder.handler) {
        if (std::optional<LResult> answer = recorder.handler(window, message, wParam, lParam)) {
            return *answer;
        }
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

// A text for a failure message (a driver's dump): ASCII kept, the rest as '?'.
inline std::string printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

inline constexpr char16_t kTestClass[] = u"QorTestWindow";

// Makes the test class, and after each test destroys the thread's windows,
// drops its queued messages and leaves no handler behind.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isClassRegistered(kTestClass)) {
            registerClass(kTestClass, recordingProcedure, CS_DBLCLKS, 16);
        }
        Recorder::instance().handler = nullptr;
        Recorder::instance().clear();
    }
    void TearDown() override {
        Recorder::instance().handler = nullptr;
        enumThreadWindows(getWindowThreadIdOfThisThread(), [](WindowHandle w) {
            destroyWindow(w);
            return true;
        });
        Message m;
        while (peekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
        }
        setFocus(nullptr);
        releaseCapture();
        Recorder::instance().clear();
    }
    static uint32_t getWindowThreadIdOfThisThread();

    static WindowHandle topLevel(std::u16string_view name = u"top", uint32_t style = WS_OVERLAPPEDWINDOW) {
        return createWindow(0, kTestClass, name, style, 10, 20, 300, 200, nullptr, 0);
    }
    // A dialog of the test templates made modeless and shown; null when there is none of the name.
    static WindowHandle showDialog(std::u16string_view name) {
        DialogTemplate found;
        if (!findDialogTemplate(ResourceName(name), found)) {
            return nullptr;
        }
        const WindowHandle dialog = createDialogIndirect(found, nullptr);
        if (dialog != nullptr) {
            showWindow(dialog, SW_SHOW);
        }
        return dialog;
    }
    static WindowHandle child(WindowHandle parent, intptr_t id, std::u16string_view className = kTestClass,
                              uint32_t style = WS_VISIBLE) {
        return createWindow(0, className, u"", WS_CHILD | style, 5, 5, 50, 20, parent, id);
    }
};

// A control drawn alone into a picture of its size.
class Picture {
public:
    explicit Picture(WindowHandle window) {
        Rect r;
        getWindowRect(window, r);
        width = r.width();
        height = r.height();
        BitmapInfoHeader header;
        header.width = width;
        header.height = -height;
        header.bitCount = 32;
        void* bits = nullptr;
        dc = createCompatibleDC(nullptr);
        bitmap_ = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
        old_ = selectObject(dc, bitmap_);
        sendMessage(window, WM_PRINT, reinterpret_cast<WParam>(dc),
                    PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    }
    ~Picture() {
        selectObject(dc, old_);
        deleteObject(bitmap_);
        deleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    uint32_t at(int32_t x, int32_t y) const { return getPixel(dc, x, y); }
    // How many pixels of the rectangle pass the test.
    int count(const Rect& r, const std::function<bool(uint32_t)>& test) const {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                n += test(at(x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    int32_t width = 0;
    int32_t height = 0;
    DeviceContextHandle dc = nullptr;

private:
    GdiObject bitmap_ = nullptr;
    GdiObject old_ = nullptr;
};

}  // namespace uitest
