#pragma once
// Message boxes: a modal "#32770" window with the text and the buttons of
// the flags' set, activated so that the thread's WH_CBT hooks see it
// (HCBT_ACTIVATE) and may relabel its buttons or set its icon; answered by
// the thread's interaction script (kind "message box", named by the
// caption), else by its default: IDOK for a box with only OK, IDCANCEL for
// any other (journalled as unscripted). The owner is disabled while the box
// runs, and the focus goes back where it was. Every box is logged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Button sets.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_CANCELTRYCONTINUE = 0x6;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons.
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// The default button (first to fourth).
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFBUTTON4 = 0x300;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality and the rest.
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_HELP = 0x4000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

inline constexpr int32_t IDTRYAGAIN = 10;
inline constexpr int32_t IDCONTINUE = 11;
// The id of the box's text.
inline constexpr int32_t kMessageBoxTextId = 0xFFFF;
// The id of the picture control of a box with an icon.
inline constexpr int32_t kMessageBoxIconId = 0x14;

// The box's answer: the id of the button that ended it (IDOK ... IDCONTINUE),
// or 0 when no box could be shown.
int32_t messageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t flags);
// Narrow texts are UTF-8.
int32_t messageBoxNarrow(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t flags);

// The ids of the buttons of a button set, in their order on the box.
std::vector<int32_t> messageBoxButtons(uint32_t flags);

struct MessageBoxRecord {
    WindowHandle owner = nullptr;  // as given
    std::u16string caption;
    std::u16string text;
    uint32_t flags = 0;
    std::vector<int32_t> buttons;
    int32_t defaultButton = 0;
    // The buttons' texts and the big icon as the box last showed them (after the hooks).
    std::vector<std::u16string> buttonTexts;
    void* icon = nullptr;
    int32_t answer = 0;
    bool scripted = true;
};
// Every box of the process so far, oldest first.
std::vector<MessageBoxRecord> messageBoxLog();
void clearMessageBoxLog();

}  // namespace platform::ui
