#pragma once
// Errors, warnings, notices and yes/no questions over the message box. The
// icon, owner and foreground rules are fixed here: a message with no window at
// hand goes over the desktop and comes to the front; one raised from a window
// stays modal to it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using IconHandle = struct IconTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {

using platform::ui::WindowHandle;

// The button set of a question.
enum class QuestionButtons : int32_t {
    YesNo = 0,           // Yes default
    YesNoDefaultNo = 1,  // No default
    YesNoCancel = 2,     // Yes default
    YesNoCancelDefaultNo = 3,
    RetryCancel = 4,
    OkCancel = 5,
};

// The answer of a question; anything the box answers besides these is Cancel.
enum class QuestionAnswer : int32_t {
    Ok = 0,
    Cancel = 1,
    Abort = 2,
    Retry = 3,
    Ignore = 4,
    Yes = 5,
    No = 6,
};

// The message box flags of a button set (its buttons and default button).
uint32_t questionButtonFlags(QuestionButtons buttons);
// A message box result as the system's answer.
QuestionAnswer questionAnswerOf(int32_t result);

// Each returns the message box's result. A null owner means the desktop window
// and brings the box to the front. Narrow texts are UTF-8.
int32_t showErrorMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text);
int32_t showErrorMessage(WindowHandle owner, const std::string& caption, const std::string& text);
int32_t showWarningMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text);
int32_t showWarningMessage(WindowHandle owner, const std::string& caption, const std::string& text);
int32_t showInformationMessage(WindowHandle owner, const std::u16string& caption, const std::u16string& text);
int32_t showInformationMessage(WindowHandle owner, const std::string& caption, const std::string& text);
int32_t showErrorMessageOnDesktop(const std::u16string& caption, const std::u16string& text);
int32_t showErrorMessageOnDesktop(const std::string& caption, const std::string& text);
int32_t showWarningMessageOnDesktop(const std::u16string& caption, const std::u16string& text);
int32_t showWarningMessageOnDesktop(const std::string& caption, const std::string& text);
int32_t showInformationMessageOnDesktop(const std::u16string& caption, const std::u16string& text);
int32_t showInformationMessageOnDesktop(const std::string& caption, const std::string& text);

// A question box; a null owner stays null (no owner) and brings the box to the front.
QuestionAnswer askQuestion(WindowHandle owner, const std::u16string& caption, const std::u16string& text,
                           QuestionButtons buttons);
QuestionAnswer askQuestion(WindowHandle owner, const std::string& caption, const std::string& text,
                           QuestionButtons buttons);
QuestionAnswer askQuestion(const std::u16string& caption, const std::u16string& text,
                           QuestionButtons buttons);
QuestionAnswer askQuestion(const std::string& caption, const std::string& text, QuestionButtons buttons);

// Breaks long texts into lines for the old Windows generations (codes below 6)
// whose boxes do not wrap; returns the text unchanged on later ones, which is
// every system this runs on. `maximumWidth` 0 is 6/10 of the desktop's width.
std::u16string wrapMessageText(const std::u16string& text, int32_t maximumWidth = 0);
// The wrapping itself, with the width of a run of text given by `measure`.
std::u16string wrapMessageText(const std::u16string& text, int32_t maximumWidth,
                               const std::function<int32_t(std::u16string_view)>& measure);

// A WH_CBT hook procedure for the thread's next message box: on its activation
// it sets the application's icon (the named property ".../application-icon":
// a resource id or name of an "ICON" resource; else the fallback icon), gives
// Yes, No, Cancel and Retry their translated labels and removes itself.
platform::ui::LResult localizeMessageBoxHook(int code, platform::ui::WParam wParam,
                                             platform::ui::LParam lParam);
// Installs the hook for the calling thread's next box; false when it cannot.
bool installLocalizeMessageBoxHook();
// The icon set when the property names none; cleared by the hook either way.
void setMessageBoxFallbackIcon(platform::ui::IconHandle icon);

}  // namespace mfcutil::widgets
