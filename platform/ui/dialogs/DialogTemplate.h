#pragma once
// Dialog templates as data: a small text format of our own, one dialog a
// block, read into records the dialog manager builds windows from.
//
//   // a comment line
//   DIALOG "qor.dialog.sample", 300        name and id (either may be left out)
//   SIZE 0, 0, 200, 120                    x, y, width, height in dialog units
//   CAPTION "Sample"
//   FONT 8, "MS Shell Dlg"
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   EXSTYLE WS_EX_CONTROLPARENT
//   CONTROL "&Name:", -1, "Static", SS_LEFT, 7, 7, 40, 8
//   CONTROL "", 1001, "Edit", WS_BORDER | WS_TABSTOP, 50, 7, 100, 12[, exstyle]
//
// A block runs to the next DIALOG line. Controls are children (WS_CHILD) and
// visible unless their style says NOT WS_VISIBLE; their order in the block is
// their z-order and tab order. Texts take "" for a quote and \n, \t, \\.
// Styles are names, numbers, or NOT and a name or number, joined by "|".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct DialogControlTemplate {
    std::u16string text;
    int32_t id = 0;
    std::u16string className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    int line = 0;  // where it stands in its file, for the checker's messages
};

struct DialogTemplate {
    std::u16string name;  // empty: known by id only
    uint32_t id = 0;      // 0: known by name only
    std::u16string caption;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    int16_t fontSize = 8;
    std::u16string fontName;
    std::vector<DialogControlTemplate> controls;
    std::string source;  // the file it came from

    const DialogControlTemplate* findControl(int32_t id) const;
};

struct DialogTemplateParse {
    std::vector<DialogTemplate> dialogs;
    std::string error;  // "file:line: what is wrong"; empty when all was read
};

// Reads every block of `text`; stops at the first fault, keeping the blocks
// read before it.
DialogTemplateParse parseDialogTemplates(std::string_view text, std::string_view source);

// The value of a style name ("WS_TABSTOP", "BS_AUTORADIOBUTTON", ...), or none.
std::optional<uint32_t> styleByName(std::string_view name);

}  // namespace platform::ui
