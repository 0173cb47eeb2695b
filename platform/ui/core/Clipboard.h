#pragma once
// The process's clipboard. One thread at a time has it open; emptying it
// makes the opener's window its owner. Text set as CF_UNICODETEXT can be read
// as CF_TEXT (UTF-8, the narrow code page here) and the other way round.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// False (kErrorAccessDenied) while another thread has it open.
bool openClipboard(WindowHandle owner);
bool closeClipboard();
// Drops every format; the opener's window becomes the owner.
bool emptyClipboard();
// Each needs the clipboard open by the calling thread (kErrorClipboardNotOpen).
bool setClipboardText(std::u16string_view text);
bool setClipboardAnsiText(std::string_view text);
// Readable without opening, as a convenience; empty when no text is there.
std::optional<std::u16string> getClipboardText();
std::optional<std::string> getClipboardAnsiText();
bool isClipboardFormatAvailable(uint32_t format);
WindowHandle getClipboardOwner();

}  // namespace platform::ui
