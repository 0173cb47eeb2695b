#pragma once
// Dialog windows: building one from a template, ending it, running it as a
// modal step, and the keyboard interface every dialog shares (Tab and
// Shift+Tab over tab stops, arrows within a group, Enter for the default
// button, Escape for Cancel, Alt+letter for mnemonics).
//
// Dialog units map to pixels by the base units of the dialog's font: its
// average character width over the Latin letters and its height, x * cx / 4
// and y * cy / 8, rounded. The usual dialog font (8 points of "MS Shell
// Dlg") has base units of 6 by 13, so 100 by 100 units are 150 by 163 pixels.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/core/Types.h"

namespace platform::ui {

struct DialogTemplate;
struct Size;
using GdiObjectHandle = struct GdiObjectTag*;

// The dialog window class ("#32770") procedure: focus kept and restored on
// activation, WM_CLOSE as a Cancel click, DM_GETDEFID / DM_SETDEFID,
// WM_NEXTDLGCTL.
LResult defDialogProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Creates the dialog window (hidden) and its controls in declaration order,
// sends WM_INITDIALOG (wParam: the first tab stop; lParam: initParam), and
// shows it when the template asks for WS_VISIBLE. A popup dialog stands
// relative to its owner's client area, or centred on the owner (the screen)
// with DS_CENTER; a child dialog in its parent's client area. Null when a
// control's class is unknown or WM_INITDIALOG destroyed it.
WindowHandle createDialogIndirect(const DialogTemplate& dialog, WindowHandle owner, LParam initParam = 0);

// Marks the dialog ended with `result` and hides it; a modal run then returns.
bool endDialog(WindowHandle dialog, intptr_t result);
// Whether endDialog was called, and with what.
bool isDialogEnded(WindowHandle dialog, intptr_t* result = nullptr);

// Runs the dialog as a modal step named `name`: the owner is disabled, the
// dialog shown and messages pumped until it ends. Each time the queue runs
// dry the thread's interaction script gives the next step; with none left
// the dialog is cancelled (WM_COMMAND IDCANCEL, then ended with IDCANCEL if
// it stays open) and journalled as unscripted. WM_QUIT ends it with -1 (the
// quit stays queued), as does its window's destruction. With
// `dialogKeys` the run passes its messages through isDialogMessage itself
// (a dialog without a framework object to do it).
intptr_t runModalDialog(WindowHandle dialog, std::u16string_view name, bool dialogKeys);
// The same for any modal step of a kind ("dialog", "message box", ...); with
// `unscriptedAnswer` a step nobody answers ends with it instead of Cancel.
intptr_t runModalStep(WindowHandle dialog, std::string_view kind, std::u16string_view name, bool dialogKeys,
                      std::optional<intptr_t> unscriptedAnswer);

// Takes the message when it is for the dialog or one of its controls: the
// dialog keys act, everything else is translated and dispatched. False when
// the message is for another window.
bool isDialogMessage(WindowHandle dialog, Message& message);

// The next (or previous) visible, enabled WS_TABSTOP control after `control`,
// round the dialog; the children of a WS_EX_CONTROLPARENT child count as the
// dialog's own. Null `control`: the first (last). `control` when no other.
WindowHandle getNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous);
// The next (or previous) visible, enabled control of `control`'s group: the
// run of siblings from a WS_GROUP control to the next one, round the group.
WindowHandle getNextDlgGroupItem(WindowHandle dialog, WindowHandle control, bool previous);

// Dialog units to pixels (see above) by the dialog's font; false for an invalid window.
bool mapDialogRect(WindowHandle dialog, Rect& rect);
// By the usual dialog font.
Rect dialogUnitsToPixels(const Rect& units);
// The base units of a font (the usual dialog font for null).
Size dialogBaseUnits(GdiObjectHandle font);

// The mnemonic of a control text: the letter after a single "&", lowered; 0 for none.
char16_t mnemonicOf(std::u16string_view text);

}  // namespace platform::ui
