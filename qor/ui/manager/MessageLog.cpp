/*
 * Adds lines to a rich edit by inserting the text at the end, selecting what was inserted and
 * formatting that selection. appendMessageLine finds the prefix and preference for a kind in a
 * table and hands the result to appendFormattedLine, which does the work on the control.
 */
#include "qor/ui/manager/MessageLog.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Messages.h"
#include "qor/Options.h"

namespace ui = platform::ui;

namespace {

const Message PREFIX_INFORMATION = "Information: ";
const Message PREFIX_ERROR = "Error: ";
const Message PREFIX_WARNING = "Warning: ";
const Message PREFIX_HINT = "Hint: ";
const Message PREFIX_DEBUG = "Debug: ";

// The format is a pointer to a member, so the table says which preference to use without holding
// its value; changed preferences therefore apply from the next line on.
struct KindLine {
    const Message* prefix;
    Options::MessageFormat Options::Values::*format;
};

// In the order of MessageKind.
constexpr KindLine KIND_LINES[] = {
    {&PREFIX_INFORMATION, &Options::Values::informationFormat},
    {&PREFIX_ERROR, &Options::Values::errorFormat},
    {&PREFIX_WARNING, &Options::Values::warningFormat},
    {&PREFIX_HINT, &Options::Values::hintFormat},
    {&PREFIX_DEBUG, &Options::Values::debugFormat},
};

// The preferences' style bits as the log's character effects.
uint32_t effectsOf(uint32_t style) {
    // Translated flag by flag, so the preference bits need not have the values of the control's
    // effects. Bold with underline gives CFE_BOLD | CFE_UNDERLINE, and other bits are dropped.
    uint32_t effects = 0;
    effects |= (style & Options::MessageFormat::BOLD) != 0 ? ui::CFE_BOLD : 0u;
    effects |= (style & Options::MessageFormat::ITALIC) != 0 ? ui::CFE_ITALIC : 0u;
    effects |= (style & Options::MessageFormat::STRIKE_OUT) != 0 ? ui::CFE_STRIKEOUT : 0u;
    effects |= (style & Options::MessageFormat::UNDERLINE) != 0 ? ui::CFE_UNDERLINE : 0u;
    return effects;
}

}  // namespace

void appendFormattedLine(ui::WindowHandle log, const std::u16string& text, uint32_t effects, uint32_t color) {
    if (log == nullptr) {
        return;
    }
    // A range of -1 to -1 puts the caret behind the last character, and reading the selection back
    // gives its real position. In a log of 10 characters, start is 10; adding "abc" and the line
    // end moves the end to 14, so 10 to 14 gets formatted.
    ui::CharRange end{-1, -1};
    ui::sendMessage(log, ui::EM_EXSETSEL, 0, reinterpret_cast<ui::LParam>(&end));
    ui::CharRange start;
    ui::sendMessage(log, ui::EM_EXGETSEL, 0, reinterpret_cast<ui::LParam>(&start));
    const std::u16string line = text + u"\n";
    ui::sendMessage(log, ui::EM_REPLACESEL, 0, reinterpret_cast<ui::LParam>(line.c_str()));
    ui::CharRange after;
    ui::sendMessage(log, ui::EM_EXSETSEL, 0, reinterpret_cast<ui::LParam>(&end));
    ui::sendMessage(log, ui::EM_EXGETSEL, 0, reinterpret_cast<ui::LParam>(&after));
    ui::CharRange written{start.cpMin, after.cpMax};
    ui::sendMessage(log, ui::EM_EXSETSEL, 0, reinterpret_cast<ui::LParam>(&written));
    ui::CharFormat format;
    // The mask names each effect, so one missing from `effects` is switched off instead of being
    // carried over from the line before.
    format.mask = ui::CFM_BOLD | ui::CFM_ITALIC | ui::CFM_UNDERLINE | ui::CFM_STRIKEOUT | ui::CFM_COLOR;
    format.effects = effects;
    format.textColor = color;
    ui::sendMessage(log, ui::EM_SETCHARFORMAT, ui::SCF_SELECTION, reinterpret_cast<ui::LParam>(&format));
}

void appendMessageLine(ui::WindowHandle log, MessageKind kind, const std::u16string& text) {
    // The kind is used directly as an index, so it must be one of the enumerators and the table
    // must keep their order.
    const KindLine& line = KIND_LINES[static_cast<size_t>(kind)];
    const Options::MessageFormat format = Options::options().get(line.format);
    appendFormattedLine(log, getMessageText(*line.prefix) + text, effectsOf(format.style), format.color);
}
