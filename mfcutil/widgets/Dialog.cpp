/*
 * Dialog base that adds calls into the window's thread, Alt+letter handling, stored window
 * placement, icons and popup menu tracking to CDialog. postCall and sendCall wrap a command in a
 * UIThreadCall and pass its address in a window message; the handlers unpack it and run invoke.
 * OnInitDialog registers for locale changes and restores the placement, OnDestroy saves it and
 * frees calls still queued. Item helpers go through getItemHandle, and the popup methods share one
 * static menu handle.
 */
#include "mfcutil/widgets/Dialog.h"

#include <memory>

#include "base/NamedProperties.h"
#include "base/Variant.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ChildWindows.h"
#include "mfcutil/widgets/ImageList.h"
#include "mfcutil/widgets/UIThreadCall.h"
#include "mfcutil/widgets/WindowPlacementStore.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// Bit 29 of a key message: Alt was held.
constexpr ui::LParam kContextBit = ui::LParam{1} << 29;

// One tracked popup menu at a time, through either tracking call (user-interface thread only).
ui::MenuHandle trackedMenu = nullptr;

bool shiftHeld() {
    return ui::isKeyDown(ui::VK_SHIFT) || ui::isKeyDown(ui::VK_LSHIFT) || ui::isKeyDown(ui::VK_RSHIFT);
}

}  // namespace

// Sent messages go straight to the window procedure and reach the call handlers through this map.
// Posted ones normally stop in PreTranslateMessage; the map entry serves them when a loop
// dispatches without that step, such as a system modal loop.
BEGIN_MESSAGE_MAP(Dialog, platform::ui::CDialog)
ON_WM_DESTROY()
ON_MESSAGE(kSynchronousCallMessage, &Dialog::onSynchronousCall)
ON_MESSAGE(kAsynchronousCallMessage, &Dialog::onAsynchronousCall)
END_MESSAGE_MAP()

Dialog::Dialog() = default;

Dialog::Dialog(uint32_t templateId, ui::CWnd* parent) : CDialog(templateId, parent) {}

Dialog::Dialog(std::u16string_view templateName, ui::CWnd* parent) : CDialog(templateName, parent) {}

Dialog::~Dialog() {
    // The window goes while the object is still a Dialog, so its own
    // destruction handling runs.
    if (m_hWnd != nullptr && ui::isWindow(m_hWnd)) {
        DestroyWindow();
    }
    // The listener list holds this object's address, so it must be taken out before the object
    // ends. The icons go after the window that showed them.
    removeLocaleListener(this);
    ui::destroyIcon(bigIcon_);
    ui::destroyIcon(smallIcon_);
}

// Base answer to a posted or sent call: the command is ignored and a default Variant comes back.
Variant Dialog::invoke(int32_t, const std::vector<Variant>&) { return Variant(); }

void Dialog::applyTexts() {}

// With true, several controls sharing a letter take the focus in turn; with false, reachMnemonic
// activates the first of them at once.
bool Dialog::cycleAmongMnemonicMatches() { return true; }

bool Dialog::isAlwaysOnTop() { return false; }

bool Dialog::OnInitDialog() {
    addLocaleListener(this);
    const bool result = CDialog::OnInitDialog();
    // 100 dialog units of the reference font are 150 by 163 pixels.
    ui::Rect units{0, 0, 100, 100};
    // Turns dialog units into pixels for the dialog's present font. If the 100 by 100 units become
    // 200 by 200 pixels, scaleX is 200 / 150 = 1.33 and scaleY 200 / 163 = 1.23.
    MapDialogRect(units);
    scaleX = (units.right - units.left) / 150.0;
    scaleY = (units.bottom - units.top) / 163.0;
    // The same object may open its window again; icons left from the earlier window are released
    // here.
    ui::destroyIcon(bigIcon_);
    ui::destroyIcon(smallIcon_);
    bigIcon_ = nullptr;
    smallIcon_ = nullptr;
    // Holding Shift while the dialog opens shows it at its template position.
    if (savePlacementOnDestroy && !shiftHeld()) {
        restorePlacement();
    }
    return result;
}

// Alt+Space is left out because it opens the window's system menu.
bool Dialog::isAltCharacter(const ui::Message& message) {
    return message.message == ui::WM_SYSCHAR && (message.lParam & kContextBit) != 0 && message.wParam != u' ';
}

// One match is focused and, if a button, clicked. Several matches with cycle set are just focused,
// so that repeated presses walk through them: with A, B and C and the focus on B the next is C,
// and after C, where next is null, the walk starts again at A. False means no control has the
// letter.
bool Dialog::reachMnemonic(ui::WindowHandle dialog, char16_t character, bool cycle) {
    const MnemonicMatches matches = findControlsByMnemonicChar(dialog, character);
    if (matches.count() == 0) {
        return false;
    }
    if (matches.count() > 1 && cycle) {
        ui::setFocus(matches.next != nullptr ? matches.next : matches.windows.front());
    } else {
        activateControl(matches.windows.front());
    }
    return true;
}

bool Dialog::PreTranslateMessage(ui::Message& message) {
    switch (message.message) {
        case ui::WM_SYSKEYDOWN:
            if ((message.lParam & kContextBit) != 0) {
                // The message's point is the cursor in screen coordinates, as childWindowAtPoint
                // expects. The text under the mouse is reported, but the key still goes on to the
                // base class.
                if (const ui::WindowHandle control = childWindowAtPoint(m_hWnd, message.point)) {
                    notifyTextSelected(ui::getWindowText(control));
                }
            }
            break;
        case ui::WM_SYSCHAR:
            // The character itself is searched: read as a virtual-key code, as
            // the key's character, letters would never match.
            if (isAltCharacter(message) &&
                reachMnemonic(m_hWnd, static_cast<char16_t>(message.wParam), cycleAmongMnemonicMatches())) {
                // The character is used up here; passed on, it could reach a mnemonic a second
                // time.
                return true;
            }
            break;
        case ui::WM_LBUTTONDBLCLK:
            if (const ui::WindowHandle control = childWindowAtPoint(m_hWnd, message.point)) {
                notifyTextSelected(ui::getWindowText(control));
            }
            break;
        case kSynchronousCallMessage:
            onSynchronousCall(message.wParam, message.lParam);
            return true;
        case kAsynchronousCallMessage:
            onAsynchronousCall(message.wParam, message.lParam);
            // True keeps the message from being dispatched. Otherwise the map would run the same
            // call again on a record already freed.
            return true;
        default:
            break;
    }
    return CDialog::PreTranslateMessage(message);
}

// The record lives on the stack of sendCall, which waits for this handler, so it is filled in and
// not freed. The result travels in the record, and the 0 returned carries no meaning.
ui::LResult Dialog::onSynchronousCall(ui::WParam wParam, ui::LParam) {
    if (auto* call = reinterpret_cast<UIThreadCall*>(wParam)) {
        call->result = invoke(call->command, call->arguments);
    }
    return 0;
}

ui::LResult Dialog::onAsynchronousCall(ui::WParam wParam, ui::LParam) {
    // The posted record is the dialog's: freed once run, also when invoke throws.
    std::unique_ptr<UIThreadCall> call(reinterpret_cast<UIThreadCall*>(wParam));
    if (call != nullptr) {
        invoke(call->command, call->arguments);
    }
    return 0;
}

void Dialog::localeChanged(Locale* const&) {
    // The object stays registered after its window is destroyed, until the destructor or
    // closeAndSavePlacement removes it, so a change can arrive with no window to update.
    if (m_hWnd != nullptr && ui::isWindow(m_hWnd)) {
        applyTexts();
    }
}

// The placement is read while the window handle is still valid, and the queue is emptied before
// the base class finishes the destruction.
void Dialog::OnDestroy() {
    if (savePlacementOnDestroy) {
        savePlacement();
    }
    freePostedCalls();
    CDialog::OnDestroy();
}

// Calls posted but not yet run would be dropped with the window's queue:
// their records are freed here instead of being lost.
void Dialog::freePostedCalls() {
    ui::Message pending;
    // The final 1 removes the message from the queue; without it the loop would find the same
    // record again and delete it twice. Peeking sees just the calling thread's queue, so this has
    // to run on the window's own thread.
    while (ui::peekMessage(pending, m_hWnd, kAsynchronousCallMessage, kAsynchronousCallMessage, 1)) {
        delete reinterpret_cast<UIThreadCall*>(pending.wParam);
    }
}

void Dialog::setTitle(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        ui::setWindowText(m_hWnd, text);
    }
}

void Dialog::setItemText(int32_t id, std::u16string_view text) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::setWindowText(item, text);
    }
}

bool Dialog::setIcon(std::u16string_view resourceName) {
    return setIconResource(std::u16string(resourceName), 0);
}

bool Dialog::setIcon(uint32_t resourceId) { return setIconResource({}, resourceId); }

// A non-empty name wins over the id. Both sizes must load: if one fails, the other is released and
// the window keeps its present icons. False also comes back when there is no window yet, so call
// this once the dialog has been created.
bool Dialog::setIconResource(const std::u16string& name, uint32_t id) {
    if (m_hWnd == nullptr) {
        return false;
    }
    const ui::ResourceName resource = name.empty() ? ui::ResourceName(id) : ui::ResourceName(name);
    const ui::IconHandle big = loadIcon(resource, true);
    const ui::IconHandle small = loadIcon(resource, false);
    if (big == nullptr || small == nullptr) {
        ui::destroyIcon(big);
        ui::destroyIcon(small);
        return false;
    }
    // The window gets the new icons before the old ones are destroyed, so it does not hold a dead
    // handle in between. This object owns the pair from here on.
    ui::sendMessage(m_hWnd, ui::WM_SETICON, ui::ICON_BIG, reinterpret_cast<ui::LParam>(big));
    ui::sendMessage(m_hWnd, ui::WM_SETICON, ui::ICON_SMALL, reinterpret_cast<ui::LParam>(small));
    // The window no longer shows the old ones.
    ui::destroyIcon(bigIcon_);
    ui::destroyIcon(smallIcon_);
    bigIcon_ = big;
    smallIcon_ = small;
    return true;
}

void Dialog::enableItem(int32_t id, bool enable) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::enableWindow(item, enable);
    }
}

void Dialog::disableItem(int32_t id) { enableItem(id, false); }

void Dialog::showItem(int32_t id) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::showWindow(item, ui::SW_SHOW);
    }
}

void Dialog::hideItem(int32_t id) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::showWindow(item, ui::SW_HIDE);
    }
}

void Dialog::focusItem(int32_t id) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::setFocus(item);
    }
}

// Invalidates the item's area in the dialog, not the item itself, so the background under it is
// redrawn too. With the client area starting at screen (100, 200), an item at (110, 220) to (160,
// 240) gives the area (10, 20) to (60, 40).
void Dialog::invalidateItem(int32_t id, bool erase) {
    const ui::WindowHandle item = getItemHandle(id);
    if (item == nullptr) {
        return;
    }
    ui::Rect rect;
    ui::getWindowRect(item, rect);
    ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
    const ui::Rect area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    ui::invalidateRect(m_hWnd, &area, erase);
}

bool Dialog::hasItem(int32_t id) const { return getItemHandle(id) != nullptr; }

// Null without a window or without such an item. The item methods test for it, which turns a call
// with an unknown id into a no-op.
ui::WindowHandle Dialog::getItemHandle(int32_t id) const {
    return m_hWnd != nullptr ? ui::getDlgItem(m_hWnd, id) : nullptr;
}

bool Dialog::isVisible() const { return m_hWnd != nullptr && ui::isWindowVisible(m_hWnd); }

bool Dialog::copyToClipboard(const std::string& text) const { return copyTextToClipboard(m_hWnd, text); }

bool Dialog::copyToClipboard(const std::u16string& text) const { return copyTextToClipboard(m_hWnd, text); }

// An empty registrySubPath gives an empty path, which switches saving and restoring off. A base of
// Software\App and a sub path of Find give Software\App\Find; when the base property is not wide
// text, the sub path stands alone.
std::u16string Dialog::getRegistryPath() const {
    if (registrySubPath.empty()) {
        return {};
    }
    const Variant base = getProperty(kRegistryPathProperty);
    if (base.getType() == Variant::WIDE_TEXT) {
        return base.toWideText() + u"\\" + registrySubPath;
    }
    return registrySubPath;
}

bool Dialog::savePlacement() {
    const std::u16string path = getRegistryPath();
    if (path.empty() || m_hWnd == nullptr) {
        return false;
    }
    const ui::WindowPlacement placement = getWindowPlacement(m_hWnd);
    RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, path, RegistryKey::kWrite, RegistryKey::kDefaultView);
    return !key.isNull() && storeWindowPlacement(placement, key);
}

// True means that a placement was read, not that the window moved. The current placement is passed
// to the loader as its starting value.
bool Dialog::restorePlacement() {
    const std::u16string path = getRegistryPath();
    if (path.empty() || m_hWnd == nullptr ||
        !RegistryKey::exists(RegistryKey::kCurrentUser, path, RegistryKey::kDefaultView)) {
        return false;
    }
    ui::WindowPlacement placement = getWindowPlacement(m_hWnd);
    bool read = false;
    {
        RegistryKey key =
            RegistryKey::open(RegistryKey::kCurrentUser, path, RegistryKey::kRead, RegistryKey::kDefaultView);
        read = !key.isNull() && loadWindowPlacement(placement, key);
    }
    if (!read) {
        return false;
    }
    const ui::Rect& normal = placement.normalPosition;
    // The placement holds edges, the test wants a size: 100, 50, 500, 350 becomes position 100, 50
    // with width 400 and height 300. A rectangle not inside the screen is not applied, so the
    // dialog cannot open out of reach.
    const WindowRectangle saved{normal.left, normal.top, normal.right - normal.left,
                                normal.bottom - normal.top};
    if (isRectInside(saved, getScreenRectangle())) {
        applyWindowPlacement(placement, m_hWnd);
    }
    return true;
}

// Default() hands on the message being handled, so this belongs in a message handler such as the
// one for WM_CLOSE. Saving comes first because that message may destroy the window.
void Dialog::closeAndSavePlacement() {
    savePlacement();
    removeLocaleListener(this);
    Default();
}

// True means queued, not run; the result of invoke is dropped.
bool Dialog::postCall(int32_t command, const std::vector<Variant>& arguments) {
    if (m_hWnd == nullptr) {
        return false;
    }
    auto call = std::make_unique<UIThreadCall>(command, arguments);
    if (!ui::postMessage(m_hWnd, kAsynchronousCallMessage, reinterpret_cast<ui::WParam>(call.get()), 0)) {
        return false;  // the record goes with `call`
    }
    // The message owns the record once it is posted. The window's thread may already have run and
    // freed it, so nothing may be read through `call` after the post.
    call.release();
    return true;
}

// Returns once the window's thread has handled the call, so that thread must not be waiting for
// the caller. Without a window nothing runs and the record's initial result comes back.
Variant Dialog::sendCall(int32_t command, const std::vector<Variant>& arguments) {
    UIThreadCall call(command, arguments);
    if (m_hWnd != nullptr) {
        ui::sendMessage(m_hWnd, kSynchronousCallMessage, reinterpret_cast<ui::WParam>(&call), 0);
    }
    return call.result;
}

intptr_t Dialog::getResult() const { return GetModalResult(); }

// Runs a message loop until the dialog has a result; a negative one means it has not ended. -1
// comes back when the thread has no thread object, and a negative result also when the loop is
// left early.
intptr_t Dialog::waitForResult() {
    ui::CWinThread* thread = ui::AfxGetThread();
    if (thread == nullptr) {
        return -1;
    }
    // Stops also when the loop is asked to end or the window is gone, which
    // would otherwise wait for ever.
    while (getResult() < 0 && m_hWnd != nullptr && ui::isWindow(m_hWnd)) {
        ui::Message waiting;
        // Peeks without removing, so that PumpMessage fetches the message itself and does not
        // block here.
        while (ui::peekMessage(waiting, nullptr, 0, 0, 0)) {
            if (!thread->PumpMessage()) {
                return getResult();
            }
        }
        // The drained messages may have ended the dialog. Testing before the blocking pump avoids
        // waiting for one more message that may not come.
        if (getResult() >= 0 || !thread->PumpMessage()) {
            break;
        }
    }
    return getResult();
}

// A template name wins over the id.
bool Dialog::createModeless() {
    return TemplateName().empty() ? Create(TemplateId(), m_pParentWnd) : Create(TemplateName(), m_pParentWnd);
}

// Rounds up so that a short interval does not become 0: 1 gives 1, 1500 gives 2, and 0 stays 0.
// The 64-bit sum keeps values near the 32-bit limit from wrapping.
uint32_t Dialog::timerMilliseconds(uint32_t microseconds) {
    return static_cast<uint32_t>((uint64_t{microseconds} + 999) / 1000);
}

void Dialog::setTimerMicroseconds(uint32_t microseconds) {
    if (m_hWnd != nullptr) {
        // Timer id 0 is shared with killTimer; a second call replaces the running timer's
        // interval.
        ui::setTimer(m_hWnd, 0, timerMilliseconds(microseconds));
    }
}

void Dialog::killTimer() {
    if (m_hWnd != nullptr) {
        ui::killTimer(m_hWnd, 0);
    }
}

uint32_t Dialog::trackPopupMenuAtCursor(ui::CWnd* owner, ui::MenuHandle menu) {
    const uint32_t position = ui::getMessagePos();
    // The halves are signed because monitors left of or above the primary one have negative
    // coordinates: 0x0064FFF6 is x = -10, y = 100.
    const ui::Point at{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    return trackPopupMenu(menu, at, owner);
}

// Tracking runs its own message loop, so a handler can ask for another menu meanwhile; that
// request gets 0, the same answer as a menu closed without a choice. The handle stays set during
// tracking for selectedMenuText to read.
uint32_t Dialog::trackPopupMenu(ui::MenuHandle menu, ui::Point screen, ui::CWnd* owner) {
    if (trackedMenu != nullptr) {
        return 0;
    }
    trackedMenu = menu;
    const int32_t chosen = ui::trackPopupMenu(menu, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON, screen.x,
                                              screen.y, owner != nullptr ? owner->m_hWnd : nullptr);
    trackedMenu = nullptr;
    return static_cast<uint32_t>(chosen);
}

ui::MenuHandle Dialog::currentPopupMenu() { return trackedMenu; }

// Takes the wParam of WM_MENUSELECT: the item in the low word, its flags in the high word. Flags
// of 0xFFFF announce that the menu has closed, and without a tracked menu there is nothing to look
// up.
std::optional<std::u16string> Dialog::selectedMenuText(ui::WParam wParam) {
    const uint32_t item = ui::loWord(wParam);
    const uint32_t flags = ui::hiWord(wParam);
    if (flags == 0xFFFF || (flags & ui::MF_SEPARATOR) != 0 || trackedMenu == nullptr) {
        return std::nullopt;
    }
    // For an entry that opens a submenu the low word is its position, for others the command id.
    if ((flags & ui::MF_POPUP) != 0) {
        return ui::getMenuText(trackedMenu, item, ui::MF_BYPOSITION);
    }
    if (item != 0) {
        return ui::getMenuText(trackedMenu, item, ui::MF_BYCOMMAND);
    }
    return std::nullopt;
}

bool Dialog::paintBackgroundAroundChildren(ui::DeviceContextHandle dc) {
    // The full qualification is needed: the unqualified name would find this method instead of the
    // free function.
    return mfcutil::widgets::paintBackgroundAroundChildren(m_hWnd, dc);
}

}  // namespace mfcutil::widgets
