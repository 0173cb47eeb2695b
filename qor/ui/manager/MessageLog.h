#pragma once
// The coloured message logs of the add-in's windows (the message dialog, the
// generation page): one line per message, its kind's prefix first, the whole
// line in the kind's format from the preferences, read when it is written.

#include <cstdint>
#include <string>

#include "platform/ui/core/Types.h"

// The kinds of a message line.
enum class MessageKind : int32_t { INFORMATION, ERROR, WARNING, HINT, DEBUG };

// Appends "prefix + text" and a line feed at the end of the rich edit `log`
// in the kind's format; nothing for a null log.
void appendMessageLine(platform::ui::WindowHandle log, MessageKind kind, const std::u16string& text);
// Appends `text` and a line feed with the effects (CFE_*) and colour given.
void appendFormattedLine(platform::ui::WindowHandle log, const std::u16string& text, uint32_t effects,
                         uint32_t color);
