#pragma once
// The base of every dialog window: its texts follow the current locale while
// its window exists, Alt over a control (or a double click on it) announces
// the control's text to the locale listeners, Alt plus a letter reaches the
// control that carries that mnemonic, other threads hand it commands through
// a posted or sent message, and it can keep its placement in the registry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/locale/LocaleListener.h"
#include "platform/ui/dialogs/Dialog.h"

class Variant;

namespace platform::ui {
using MenuHandle = struct MenuTag*;
using DeviceContextHandle = struct DeviceContextTag*;
using IconHandle = struct IconTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {

class Dialog : public platform::ui::CDialog, public LocaleListener {
public:
    Dialog();
    explicit Dialog(uint32_t templateId, platform::ui::CWnd* parent = nullptr);
    explicit Dialog(std::u16string_view templateName, platform::ui::CWnd* parent = nullptr);
    ~Dialog() override;

    // A command handed over by postCall or sendCall, run on the dialog's
    // thread; the base knows none and answers an empty value.
    virtual Variant invoke(int32_t command, const std::vector<Variant>& arguments);
    // Sets every localizable text from the current locale.
    virtual void applyTexts();
    // Whether Alt plus a letter shared by several controls moves among them
    // (true) or activates the first.
    virtual bool cycleAmongMnemonicMatches();
    virtual bool isAlwaysOnTop();

    bool OnInitDialog() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    void localeChanged(Locale* const& locale) override;

    void setTitle(std::u16string_view text);
    void setItemText(int32_t id, std::u16string_view text);
    // The "ICON" resource of the name (or number), at the system's large and
    // small icon sizes, as the big and small icon; the dialog keeps both until
    // it goes. False, and the icons as they were, when either does not load.
    bool setIcon(std::u16string_view resourceName);
    bool setIcon(uint32_t resourceId);
    void enableItem(int32_t id, bool enable = true);
    void disableItem(int32_t id);
    void showItem(int32_t id);
    void hideItem(int32_t id);
    void focusItem(int32_t id);
    void invalidateItem(int32_t id, bool erase);
    bool hasItem(int32_t id) const;
    platform::ui::WindowHandle getItemHandle(int32_t id) const;
    bool isVisible() const;
    bool copyToClipboard(const std::string& text) const;
    bool copyToClipboard(const std::u16string& text) const;

    // The registry key of the placement under the current user: empty without
    // a sub-path; else the sub-path behind the user-interface path, when one is set.
    std::u16string getRegistryPath() const;
    bool savePlacement();
    // True when a placement was read (applied only when it lies on the screen).
    bool restorePlacement();
    // The close step of dialogs that keep their placement.
    void closeAndSavePlacement();

    // From any thread. postCall returns at once (false when the message could
    // not be posted); sendCall waits until the dialog's thread has run the
    // command and answers its result.
    bool postCall(int32_t command, const std::vector<Variant>& arguments);
    Variant sendCall(int32_t command, const std::vector<Variant>& arguments);

    // The modal result; negative while the dialog runs.
    intptr_t getResult() const;
    // Pumps the thread's messages until there is a result; -1 without a thread object.
    intptr_t waitForResult();
    bool createModeless();

    // Timer 0 of the dialog, in microseconds rounded up to whole milliseconds.
    void setTimerMicroseconds(uint32_t microseconds);
    void killTimer();
    static uint32_t timerMilliseconds(uint32_t microseconds);

    // Track the menu (right button, the command returned); 0 at once while
    // another menu is tracked through these.
    uint32_t trackPopupMenuAtCursor(platform::ui::CWnd* owner, platform::ui::MenuHandle menu);
    uint32_t trackPopupMenu(platform::ui::MenuHandle menu, platform::ui::Point screen,
                            platform::ui::CWnd* owner);
    // The menu tracked through them now, else null.
    static platform::ui::MenuHandle currentPopupMenu();
    // The text of the item a menu-select message names in that menu; none for
    // a closed menu, a separator or no item.
    static std::optional<std::u16string> selectedMenuText(platform::ui::WParam wParam);

    bool paintBackgroundAroundChildren(platform::ui::DeviceContextHandle dc);

    // Alt plus a character (not space): moves among or activates the
    // controls whose mnemonic is that character; false when there are none.
    // Sheets, which are no dialogs of this base, search the same way.
    static bool reachMnemonic(platform::ui::WindowHandle dialog, char16_t character, bool cycle);
    static bool isAltCharacter(const platform::ui::Message& message);

    std::u16string registrySubPath;
    bool savePlacementOnDestroy = false;
    double scaleX = 1.0;
    double scaleY = 1.0;

protected:
    void OnDestroy();
    platform::ui::LResult onSynchronousCall(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onAsynchronousCall(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()

private:
    bool setIconResource(const std::u16string& name, uint32_t id);
    void freePostedCalls();

    platform::ui::IconHandle bigIcon_ = nullptr;
    platform::ui::IconHandle smallIcon_ = nullptr;
};

}  // namespace mfcutil::widgets
