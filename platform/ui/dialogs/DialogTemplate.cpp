/*
 * Turns the text form of dialog templates into records, line by line. parseDialogTemplates reads a
 * keyword from each line and takes the fields after it through a LineReader, which moves left to
 * right and remembers its first fault. A DIALOG line opens a record and the lines below fill it
 * until the next DIALOG, so their order matters. Fields are read without a test after each one;
 * the parser asks once, at the end of the line, whether anything failed. The first faulty line
 * ends the parse, and the block it belongs to is dropped.
 */
#include "platform/ui/dialogs/DialogTemplate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/ui/core/Constants.h"

namespace platform::ui {

namespace {

// One row of the name table. Values are not unique: UDS_WRAP and TVS_HASBUTTONS are both 0x1, and
// LVS_ICON is 0. So a value cannot be turned back into a name, and nothing here checks that a
// style suits the control's class.
struct StyleName {
    std::string_view name;
    uint32_t value;
};

// Names of the styles templates may use. Controls of classes the window core
// has not modelled yet keep their style bits all the same.
constexpr StyleName kStyles[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED},
    {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
    {"WS_EX_TOPMOST", WS_EX_TOPMOST},
    {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
    {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
    {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", 0x00020000},
    {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_CONTROL", DS_CONTROL},
    {"DS_CENTER", DS_CENTER},
    {"DS_SHELLFONT", DS_SHELLFONT},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"BS_BITMAP", BS_BITMAP},
    {"BS_LEFT", BS_LEFT},
    {"BS_RIGHT", BS_RIGHT},
    {"BS_CENTER", BS_CENTER},
    {"BS_MULTILINE", BS_MULTILINE},
    {"BS_NOTIFY", BS_NOTIFY},
    {"BS_FLAT", BS_FLAT},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON},
    {"SS_BITMAP", SS_BITMAP},
    {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
    {"SS_ETCHEDVERT", SS_ETCHEDVERT},
    {"SS_NOTIFY", SS_NOTIFY},
    {"SS_CENTERIMAGE", SS_CENTERIMAGE},
    {"SS_SUNKEN", SS_SUNKEN},
    {"ES_LEFT", ES_LEFT},
    {"ES_CENTER", ES_CENTER},
    {"ES_RIGHT", ES_RIGHT},
    {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE},
    {"ES_LOWERCASE", ES_LOWERCASE},
    {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN},
    {"ES_NUMBER", ES_NUMBER},
    {"CBS_SIMPLE", CBS_SIMPLE},
    {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
    {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"UDS_WRAP", 0x1},
    {"UDS_SETBUDDYINT", 0x2},
    {"UDS_ALIGNRIGHT", 0x4},
    {"UDS_ALIGNLEFT", 0x8},
    {"UDS_AUTOBUDDY", 0x10},
    {"UDS_ARROWKEYS", 0x20},
    {"UDS_HORZ", 0x40},
    {"UDS_NOTHOUSANDS", 0x80},
    {"TVS_HASBUTTONS", 0x1},
    {"TVS_HASLINES", 0x2},
    {"TVS_LINESATROOT", 0x4},
    {"TVS_EDITLABELS", 0x8},
    {"TVS_DISABLEDRAGDROP", 0x10},
    {"TVS_SHOWSELALWAYS", 0x20},
    {"TVS_CHECKBOXES", 0x100},
    {"TVS_TRACKSELECT", 0x200},
    {"TVS_INFOTIP", 0x800},
    {"TVS_FULLROWSELECT", 0x1000},
    {"LVS_ICON", 0x0},
    {"LVS_REPORT", 0x1},
    {"LVS_SMALLICON", 0x2},
    {"LVS_LIST", 0x3},
    {"LVS_SINGLESEL", 0x4},
    {"LVS_SHOWSELALWAYS", 0x8},
    {"LVS_EDITLABELS", 0x200},
    {"LVS_ALIGNLEFT", 0x800},
    {"LVS_NOCOLUMNHEADER", 0x4000},
    {"TBS_HORZ", 0x0},
    {"TBS_AUTOTICKS", 0x1},
    {"TBS_VERT", 0x2},
    {"PBS_SMOOTH", 0x1},
    {"PBS_VERTICAL", 0x4},
};

// UTF-8 to UTF-16; a malformed sequence is a fault of the file.
bool toUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        uint32_t code = 0;
        size_t length = 0;
        // The high bits of the lead byte give the sequence length, and its low bits start the code
        // point. A byte of the form 10xxxxxx fits no branch, so a stray continuation byte is
        // refused.
        if (c < 0x80) {
            code = c;
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            length = 4;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off by the end of the
        // text never reads past it.
        if (i + length > in.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Code points above 0xFFFF need a surrogate pair. For 0x1F600 the rest is 0xF600: its
        // upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return true;
}

// One line's fields, read left to right; the first fault is kept.
class LineReader {
public:
    // Keeps only a view, so the line's text must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    // An empty message means no fault, so fail() must be given a text that is not empty.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(std::string what) {
        // Reading goes on after a fault, and what follows often fails because of it; keeping the
        // first message points at the real cause.
        if (error_.empty()) {
            error_ = std::move(what);
        }
    }

    void skipSpace() {
        // The cast matters: std::isspace is undefined for negative values, which bytes above 0x7F
        // become where char is signed.
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])) != 0) {
            ++pos_;
        }
    }
    bool atEnd() {
        skipSpace();
        return pos_ >= text_.size();
    }
    // Skips spaces even when the answer is no, but never takes the character itself; the caller
    // still has to step over it.
    bool peek(char c) {
        skipSpace();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    // A comma between fields.
    void comma() {
        if (!peek(',')) {
            fail("a comma is missing");
            return;
        }
        ++pos_;
    }
    // Returns an empty string, without a fault, when the next character is no letter, digit or
    // underscore. The callers decide whether that is an error.
    std::string word() {
        skipSpace();
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) != 0 || text_[pos_] == '_')) {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }
    std::u16string quoted() {
        if (!peek('"')) {
            fail("a quoted text is missing");
            return {};
        }
        ++pos_;
        std::string bytes;
        for (;;) {
            if (pos_ >= text_.size()) {
                fail("a quoted text is not closed");
                return {};
            }
            const char c = text_[pos_++];
            if (c == '"') {
                // Two quotes in a row stand for one and the text goes on; a single quote closes
                // it. So "a""b" reads as a"b, while "" straight after a comma is an empty text.
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    bytes.push_back('"');
                    ++pos_;
                    continue;
                }
                break;
            }
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                bytes.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                continue;
            }
            bytes.push_back(c);
        }
        std::u16string out;
        if (!toUtf16(bytes, out)) {
            fail("a text is not UTF-8");
        }
        return out;
    }
    // Reads an optional minus and a decimal or 0x number of at most 32 bits. It reports no fault
    // itself but returns none, so that the caller can word the message. The result is 64 bits
    // wide, so both -1 and 0xFFFFFFFF fit.
    std::optional<int64_t> number() {
        skipSpace();
        bool negative = false;
        if (pos_ < text_.size() && text_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        // std::from_chars does not accept a 0x prefix, so it is stepped over here and only the
        // base passed on.
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
            base = 16;
            pos_ += 2;
        }
        uint64_t value = 0;
        const char* begin = text_.data() + pos_;
        const auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), value, base);
        if (ec != std::errc() || value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        // Parsing stops at the first character that is no digit. For "12abc" the position ends
        // before "abc", which the next comma() or the end-of-line check then refuses.
        pos_ += static_cast<size_t>(end - begin);
        const auto signedValue = static_cast<int64_t>(value);
        return negative ? -signedValue : signedValue;
    }
    // Both ends of the range are allowed. A fault yields 0, so the caller can go on reading, and
    // the message names the range, as in "a number is expected for the width (0 to 32767)".
    int64_t numberIn(int64_t low, int64_t high, const char* what) {
        const std::optional<int64_t> value = number();
        if (!value || *value < low || *value > high) {
            fail(std::string("a number is expected for ") + what + " (" + std::to_string(low) + " to " +
                 std::to_string(high) + ")");
            return 0;
        }
        return *value;
    }
    // The range is exactly that of int16_t, so the cast loses nothing.
    int16_t unit(const char* what) { return static_cast<int16_t>(numberIn(-32768, 32767, what)); }
    // Terms joined by "|": a name, a number, or NOT and either, which
    // clears the bits from `defaults` and the other terms.
    uint32_t styles(uint32_t defaults = 0) {
        // Set and cleared bits are gathered apart and joined only at the end, so the place of a
        // NOT term does not matter. With the defaults WS_CHILD | WS_VISIBLE (0x50000000), "SS_LEFT
        // | NOT WS_VISIBLE" gives 0x40000000. A NOT term also wins over the same bit named
        // elsewhere in the list.
        uint32_t set = 0;
        uint32_t cleared = 0;
        for (;;) {
            skipSpace();
            bool negate = false;
            std::string name = word();
            if (name == "NOT") {
                negate = true;
                name = word();
            }
            uint32_t value = 0;
            if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0) {
                const std::optional<uint32_t> named = styleByName(name);
                if (!named) {
                    fail("unknown style " + name);
                    return 0;
                }
                value = *named;
            } else {
                // word() has already taken the digits, as 0x00020000 is all letters and digits;
                // step back so number() can read them. An empty field ends here too and fails, so
                // a control without styles of its own must say 0.
                pos_ -= name.size();
                const std::optional<int64_t> number = this->number();
                if (!number || *number < 0) {
                    fail("a style name or number is expected");
                    return 0;
                }
                value = static_cast<uint32_t>(*number);
            }
            (negate ? cleared : set) |= value;
            if (!peek('|')) {
                break;
            }
            ++pos_;
        }
        return (defaults | set) & ~cleared;
    }

private:
    std::string_view text_;
    // Stays at or below text_.size(), which the substr calls rely on, since substr throws beyond
    // the end.
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// The match is exact, including case. The result is optional because 0 is a proper value for some
// names.
std::optional<uint32_t> styleByName(std::string_view name) {
    for (const StyleName& style : kStyles) {
        if (style.name == name) {
            return style.value;
        }
    }
    return std::nullopt;
}

// Gives the first match in declaration order, so for an id that several controls share, such as
// -1, the later ones are not reached. The pointer goes stale when `controls` is changed.
const DialogControlTemplate* DialogTemplate::findControl(int32_t controlId) const {
    for (const DialogControlTemplate& control : controls) {
        if (control.id == controlId) {
            return &control;
        }
    }
    return nullptr;
}

DialogTemplateParse parseDialogTemplates(std::string_view text, std::string_view source) {
    DialogTemplateParse result;
    // Points into result.dialogs. A later emplace_back may move the records, so it is set again
    // right after each one.
    DialogTemplate* current = nullptr;
    int lineNumber = 0;
    size_t start = 0;
    // The test is <= so that an empty last line still gets its turn. Without a final newline,
    // `end` becomes the text's size and `start` one more, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers match those of an
        // editor, starting at 1.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        LineReader reader(line);
        const size_t first = line.find_first_not_of(" \t");
        // Only a whole line can be a comment; "//" after a line's fields is refused as unexpected
        // text.
        if (first == std::string_view::npos || line.substr(first, 2) == "//") {
            continue;
        }
        const std::string keyword = reader.word();
        if (keyword == "DIALOG") {
            result.dialogs.emplace_back();
            current = &result.dialogs.back();
            current->source = std::string(source);
            current->fontName = u"MS Shell Dlg";
            // A leading quote means a name, with the id optional after a comma; otherwise an id
            // must follow. Ids start at 1 because 0 marks a dialog without one.
            if (reader.peek('"')) {
                current->name = reader.quoted();
                if (!reader.failed() && current->name.empty()) {
                    reader.fail("a dialog's name is empty");
                }
                if (reader.peek(',')) {
                    reader.comma();
                    current->id = static_cast<uint32_t>(reader.numberIn(1, 65535, "the dialog's id"));
                }
            } else {
                current->id = static_cast<uint32_t>(reader.numberIn(1, 65535, "the dialog's id"));
            }
        } else if (current == nullptr) {
            reader.fail("a DIALOG line must come first");
        } else if (keyword == "SIZE") {
            current->x = reader.unit("x");
            reader.comma();
            current->y = reader.unit("y");
            reader.comma();
            current->cx = static_cast<int16_t>(reader.numberIn(0, 32767, "the width"));
            reader.comma();
            current->cy = static_cast<int16_t>(reader.numberIn(0, 32767, "the height"));
        } else if (keyword == "CAPTION") {
            current->caption = reader.quoted();
        } else if (keyword == "FONT") {
            current->fontSize = static_cast<int16_t>(reader.numberIn(1, 72, "the font size"));
            reader.comma();
            current->fontName = reader.quoted();
        } else if (keyword == "STYLE") {
            // No defaults here, unlike for a control: the dialog gets just the bits its line
            // names. A second STYLE line replaces the first.
            current->style = reader.styles();
        } else if (keyword == "EXSTYLE") {
            current->exStyle = reader.styles();
        } else if (keyword == "CONTROL") {
            DialogControlTemplate control;
            control.line = lineNumber;
            control.text = reader.quoted();
            reader.comma();
            control.id = static_cast<int32_t>(reader.numberIn(-1, 65535, "the control's id"));
            reader.comma();
            control.className = reader.quoted();
            if (!reader.failed() && control.className.empty()) {
                reader.fail("a control's class is empty");
            }
            reader.comma();
            // Controls are visible children unless a NOT term clears it.
            control.style = reader.styles(WS_CHILD | WS_VISIBLE);
            reader.comma();
            control.x = reader.unit("x");
            reader.comma();
            control.y = reader.unit("y");
            reader.comma();
            control.cx = static_cast<int16_t>(reader.numberIn(0, 32767, "the width"));
            reader.comma();
            control.cy = static_cast<int16_t>(reader.numberIn(0, 32767, "the height"));
            if (reader.peek(',')) {
                reader.comma();
                control.exStyle = reader.styles();
            }
            // A control from a faulty line is added as well, but it goes away with its block
            // below.
            current->controls.push_back(std::move(control));
        } else {
            reader.fail(keyword.empty() ? "a keyword is expected" : "unknown keyword " + keyword);
        }
        if (!reader.failed() && !reader.atEnd()) {
            reader.fail("unexpected text at the end of the line");
        }
        if (reader.failed()) {
            result.error = std::string(source) + ":" + std::to_string(lineNumber) + ": " + reader.error();
            // The open block is always the last one, so popping it leaves only blocks read in
            // full. With no DIALOG line yet the vector is empty, and pop_back on it would be
            // undefined.
            if (current != nullptr) {
                result.dialogs.pop_back();
            }
            return result;
        }
    }
    return result;
}

}  // namespace platform::ui
