/*
 * Shows message boxes and turns their raw results into answers, in wide and narrow text. The
 * message functions funnel into two helpers that settle the icon, parent and foreground flag,
 * while questions add a button set and map the pressed button to an answer. Separately, long text
 * can be broken into lines before it is shown. A one-shot hook gives the next box an icon and
 * translated button labels; its handle and the fallback icon are shared under one mutex. The
 * fallback icon and the hook must both be in place before the box opens, because the first
 * activation uses them up.
 */
#include "mfcutil/widgets/MessageBoxes.h"

#include <map>
#include <mutex>

#include "base/NamedProperties.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/WindowsVersion.h"
#include "mfcutil/widgets/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// A null owner has two effects: the desktop window becomes the parent, and the box is asked to
// come to the foreground because no window of the program would bring it there. No button flag is
// added, so the box has the plain OK button.
int32_t showMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text,
                    uint32_t icon) {
    const uint32_t flags = icon | (owner == nullptr ? ui::MB_SETFOREGROUND : 0);
    return ui::messageBox(owner != nullptr ? owner : ui::getDesktopWindow(), text, caption, flags);
}

int32_t showMessage(WindowHandle owner, const std::string& caption, const std::string& text, uint32_t icon) {
    const uint32_t flags = icon | (owner == nullptr ? ui::MB_SETFOREGROUND : 0);
    return ui::messageBoxNarrow(owner != nullptr ? owner : ui::getDesktopWindow(), text, caption, flags);
}

// Tests the owner as the caller gave it. Unlike the message helpers, the question functions also
// pass a null owner on unchanged instead of replacing it with the desktop.
uint32_t questionFlags(WindowHandle owner, QuestionButtons buttons) {
    return ui::MB_ICONQUESTION | questionButtonFlags(buttons) | (owner == nullptr ? ui::MB_SETFOREGROUND : 0);
}

}  // namespace

// The second button is No in both the Yes/No and the Yes/No/Cancel layout, so MB_DEFBUTTON2 is
// what makes Enter answer No in the two DefaultNo sets.
uint32_t questionButtonFlags(QuestionButtons buttons) {
    switch (buttons) {
        case QuestionButtons::YesNo:
            return ui::MB_YESNO;
        case QuestionButtons::YesNoDefaultNo:
            return ui::MB_YESNO | ui::MB_DEFBUTTON2;
        case QuestionButtons::YesNoCancel:
            return ui::MB_YESNOCANCEL;
        case QuestionButtons::YesNoCancelDefaultNo:
            return ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2;
        case QuestionButtons::RetryCancel:
            return ui::MB_RETRYCANCEL;
        case QuestionButtons::OkCancel:
            return ui::MB_OKCANCEL;
    }
    // An unknown set asks with the safest buttons: OK and Cancel.
    return ui::MB_OKCANCEL;
}

// Any result without a case of its own, such as 0 or IDCANCEL, becomes Cancel, so a caller never
// takes an unexpected value for consent.
QuestionAnswer questionAnswerOf(int32_t result) {
    switch (result) {
        case ui::IDOK:
            return QuestionAnswer::Ok;
        case ui::IDABORT:
            return QuestionAnswer::Abort;
        case ui::IDRETRY:
            return QuestionAnswer::Retry;
        case ui::IDIGNORE:
            return QuestionAnswer::Ignore;
        case ui::IDYES:
            return QuestionAnswer::Yes;
        case ui::IDNO:
            return QuestionAnswer::No;
        default:
            return QuestionAnswer::Cancel;
    }
}

int32_t showErrorMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONERROR);
}
int32_t showErrorMessage(WindowHandle owner, const std::string& caption, const std::string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONERROR);
}
int32_t showWarningMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONWARNING);
}
int32_t showWarningMessage(WindowHandle owner, const std::string& caption, const std::string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONWARNING);
}
int32_t showInformationMessage(WindowHandle owner, const std::u16string& caption,
                               const std::u16string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONINFORMATION);
}
int32_t showInformationMessage(WindowHandle owner, const std::string& caption, const std::string& text) {
    return showMessage(owner, caption, text, ui::MB_ICONINFORMATION);
}
// The null owner is what selects the desktop parent and the foreground flag in showMessage; the
// other OnDesktop variants work the same way.
int32_t showErrorMessageOnDesktop(const std::u16string& caption, const std::u16string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONERROR);
}
int32_t showErrorMessageOnDesktop(const std::string& caption, const std::string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONERROR);
}
int32_t showWarningMessageOnDesktop(const std::u16string& caption, const std::u16string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONWARNING);
}
int32_t showWarningMessageOnDesktop(const std::string& caption, const std::string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONWARNING);
}
int32_t showInformationMessageOnDesktop(const std::u16string& caption, const std::u16string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONINFORMATION);
}
int32_t showInformationMessageOnDesktop(const std::string& caption, const std::string& text) {
    return showMessage(nullptr, caption, text, ui::MB_ICONINFORMATION);
}

QuestionAnswer askQuestion(WindowHandle owner, const std::u16string& caption, const std::u16string& text,
                           QuestionButtons buttons) {
    return questionAnswerOf(ui::messageBox(owner, text, caption, questionFlags(owner, buttons)));
}
QuestionAnswer askQuestion(WindowHandle owner, const std::string& caption, const std::string& text,
                           QuestionButtons buttons) {
    return questionAnswerOf(ui::messageBoxNarrow(owner, text, caption, questionFlags(owner, buttons)));
}
QuestionAnswer askQuestion(const std::u16string& caption, const std::u16string& text,
                           QuestionButtons buttons) {
    return askQuestion(nullptr, caption, text, buttons);
}
QuestionAnswer askQuestion(const std::string& caption, const std::string& text, QuestionButtons buttons) {
    return askQuestion(nullptr, caption, text, buttons);
}

// Returns the text unchanged from generation 6 on, or when there is no desktop window to measure
// against. Otherwise a maximumWidth of 0 picks a default from the screen, and the other overload
// does the wrapping.
std::u16string wrapMessageText(const std::u16string& text, int32_t maximumWidth) {
    // Read once: every later generation wraps by itself.
    static const int32_t generation = getWindowsVersion();
    const WindowHandle desktop = ui::getDesktopWindow();
    if (generation >= 6 || desktop == nullptr) {
        return text;
    }
    if (maximumWidth == 0) {
        ui::Rect client;
        ui::getClientRect(desktop, client);
        // Six tenths of the desktop width, multiplied before dividing to keep precision: 1366
        // pixels give 8196 / 10 = 819.
        maximumWidth = client.width() * 6 / 10;
    }
    // No font is selected, so widths are those of the font the desktop's device context already
    // holds. The context is released only after wrapping, since the lambda uses it for each
    // measurement.
    ui::DeviceContextHandle dc = ui::getDC(desktop);
    std::u16string result = wrapMessageText(text, maximumWidth, [dc](std::u16string_view run) {
        ui::Size size;
        ui::getTextExtentPoint32(dc, run, size);
        return size.cx;
    });
    ui::releaseDC(desktop, dc);
    return result;
}

// Greedy wrapping: each pass takes the rest of the paragraph and drops words from its end until it
// fits. With one unit per character and a maximum of 7, "aaa bbb ccc" first measures 11, is cut
// back to "aaa bbb" and emitted, then "ccc" follows on its own line. Here maximumWidth must be in
// the unit that measure returns, and 0 has no special meaning.
std::u16string wrapMessageText(const std::u16string& text, int32_t maximumWidth,
                               const std::function<int32_t(std::u16string_view)>& measure) {
    const size_t length = text.size();
    std::u16string result;
    // Leaves room for one added line end per 16 characters; a guess that only saves reallocations.
    result.reserve(length + length / 16);
    const auto isBreak = [&](size_t i) { return text[i] == u' ' || text[i] == u'\n'; };
    size_t p = 0;
    while (p < length) {
        // Empty lines are kept as they stand.
        while (p < length && text[p] == u'\n') {
            result += u'\n';
            ++p;
        }
        if (p >= length) {
            break;
        }
        // Without a further line end, find returns npos, which min turns into the text length.
        const size_t paragraphEnd = std::min(text.find(u'\n', p), length);
        // End of the candidate line including its trailing blanks, whereas c below is the end
        // without them. Keeping both lets the output omit the blanks while p still moves past
        // them.
        size_t untrimmed = paragraphEnd;
        while (true) {
            size_t c = untrimmed;
            while (c > p && isBreak(c - 1)) {
                --c;
            }
            const std::u16string_view run(text.data() + p, c - p);
            if (measure(run) <= maximumWidth) {
                result.append(run);
                // A line that ends at an existing '\n' gets none here, because the loop at the top
                // copies that one; adding it here too would double the break. A line cut at a
                // blank, or ending with the text, gets its own.
                if (untrimmed >= length || text[untrimmed] != u'\n') {
                    result += u'\n';
                }
                p = untrimmed;
                break;
            }
            // Drops the last word. After the trimming above, c stands behind a non-blank
            // character, so at least one character goes and the search always ends.
            while (c > p && !isBreak(c - 1)) {
                --c;
            }
            if (c == p) {
                // One word wider than the line: kept whole.
                result.append(text, p, paragraphEnd - p);
                p = paragraphEnd;
                break;
            }
            untrimmed = c;
        }
    }
    return result;
}

namespace {

// Guards hookHandle and fallbackIcon, and also the icon cache, which the hook reaches while
// holding it.
std::mutex iconMutex;
ui::HookHandle hookHandle = nullptr;
ui::IconHandle fallbackIcon = nullptr;

// Loaded icons stay for the life of the process (a box does not own the icon
// it shows), one for each resource name.
ui::IconHandle loadApplicationIcon(const ui::ResourceName& name) {
    // Keyed by both number and text, so numeric and named resources cannot collide. A failed load
    // leaves the slot null and is tried again at the next request.
    static std::map<std::pair<uint32_t, std::u16string>, ui::IconHandle> loaded;
    ui::IconHandle& slot = loaded[{name.id, name.text}];
    if (slot == nullptr) {
        slot = loadIcon(name, true);
    }
    return slot;
}

// Text in the property is a resource name and any other non-empty type is read as a resource
// number. Empty text means no icon.
ui::IconHandle applicationIcon() {
    const Variant property = getProperty(kApplicationIconProperty);
    switch (property.getType()) {
        case Variant::EMPTY:
            return nullptr;
        case Variant::WIDE_CHARS:
        case Variant::WIDE_TEXT:
        case Variant::NARROW_CHARS:
        case Variant::NARROW_TEXT: {
            const std::u16string name = property.toWideText();
            return name.empty() ? nullptr : loadApplicationIcon(ui::ResourceName(name));
        }
        default:
            return loadApplicationIcon(ui::ResourceName(property.toUInt32()));
    }
}

constexpr WideMessage kYes(u"&Yes");
constexpr WideMessage kNo(u"&No");
constexpr WideMessage kCancel(u"&Cancel");
constexpr WideMessage kRetry(u"&Retry");

}  // namespace

// Acts on the first activation only and passes every notification on to the next hook.
ui::LResult localizeMessageBoxHook(int code, ui::WParam wParam, ui::LParam lParam) {
    std::unique_lock lock(iconMutex);
    const ui::HookHandle self = hookHandle;
    if (code == ui::HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<WindowHandle>(wParam);
        // A property that is set wins even if it yields no icon; the fallback serves only when the
        // property is empty.
        const bool named = getProperty(kApplicationIconProperty).getType() != Variant::EMPTY;
        const ui::IconHandle icon = named ? applicationIcon() : fallbackIcon;
        // Both are cleared under the lock, so the icon does not carry over to a later box and a
        // later install does not remove this hook a second time.
        fallbackIcon = nullptr;
        hookHandle = nullptr;
        // Must come before the calls below: they send messages to the box, which may re-enter this
        // hook on the same thread, and the mutex is not recursive.
        lock.unlock();
        if (icon != nullptr) {
            ui::sendMessage(box, ui::WM_SETICON, ui::ICON_BIG, reinterpret_cast<ui::LParam>(icon));
        }
        const std::pair<int32_t, const WideMessage*> labels[] = {
            {ui::IDYES, &kYes}, {ui::IDNO, &kNo}, {ui::IDCANCEL, &kCancel}, {ui::IDRETRY, &kRetry}};
        for (const auto& [id, message] : labels) {
            // A box has only the buttons of its set, so absent ones are skipped. OK, Abort and
            // Ignore are not in the table and keep the system's text.
            if (WindowHandle button = ui::getDlgItem(box, id); button != nullptr) {
                ui::setWindowText(button, getMessageText(*message));
            }
        }
        if (self != nullptr) {
            ui::unhookWindowsHook(self);
        }
    } else {
        lock.unlock();
    }
    return ui::callNextHook(self, code, wParam, lParam);
}

// Removes a hook still waiting for its activation first, so at most one is tracked and its handle
// is not lost. Returns false when the new hook could not be set.
bool installLocalizeMessageBoxHook() {
    std::lock_guard lock(iconMutex);
    if (hookHandle != nullptr) {
        ui::unhookWindowsHook(hookHandle);
    }
    hookHandle = ui::setWindowsHook(ui::WH_CBT, &localizeMessageBoxHook);
    return hookHandle != nullptr;
}

// Holds for one activation; a second call before that replaces the icon, and null removes it.
void setMessageBoxFallbackIcon(ui::IconHandle icon) {
    std::lock_guard lock(iconMutex);
    fallbackIcon = icon;
}

}  // namespace mfcutil::widgets
