// The rich edit control: the edit control's model for the text and the
// selection, and beside it one format per character, kept in step with every
// change of the text.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui::detail {

namespace {

// Keeps a format for each character beside the text and selection that editProcedure holds.
// richEditProcedure answers the format, selection and text range messages itself, offers mouse
// messages to the parent and passes the rest on. Around a message that may change the text it
// takes the text before and after, and followRichChange moves the formats to match; WM_SETTEXT
// starts them over. Code that reads or sets formats first resizes the list to the text's length,
// which keeps its indices valid. The state is made on first use and deleted at WM_NCDESTROY.
constexpr uint32_t kRichEffects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;

struct CharacterFormat {
    uint32_t effects = CFE_AUTOCOLOR;  // effect bits, and CFE_AUTOCOLOR
    // Counts only while CFE_AUTOCOLOR is clear in effects.
    uint32_t color = 0;
    bool operator==(const CharacterFormat&) const = default;
};

struct RichEditState {
    std::vector<CharacterFormat> formats;  // one per character of the text
    // Taken by text that has no character before it, and by all of a text set with WM_SETTEXT.
    CharacterFormat defaultFormat;
    LParam eventMask = 0;
};

// The edit's model keeps the first slot; the formats sit in the second.
constexpr int32_t kRichEditSlot = kStateExtra;

// Creates the state the first time it is asked for, so no message has to come first. The window's
// slot owns it, and the reference holds until dropRichEditState.
RichEditState& richEditState(WindowHandle window) {
    auto* state = reinterpret_cast<RichEditState*>(getWindowLongPtr(window, kRichEditSlot));
    if (state == nullptr) {
        state = new RichEditState();
        setWindowLongPtr(window, kRichEditSlot, reinterpret_cast<intptr_t>(state));
    }
    return *state;
}

void dropRichEditState(WindowHandle window) {
    delete reinterpret_cast<RichEditState*>(getWindowLongPtr(window, kRichEditSlot));
    // Cleared so that a later richEditState makes a new state instead of returning the deleted
    // one.
    setWindowLongPtr(window, kRichEditSlot, 0);
}

// Asks defWindowProcedure directly, so reading the text does not pass through richEditProcedure
// again.
std::u16string richText(WindowHandle window) {
    const auto length = static_cast<size_t>(defWindowProcedure(window, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT also writes a closing zero, which needs the extra place; the resize below takes
    // it off again.
    std::u16string text(length + 1, u'\0');
    defWindowProcedure(window, WM_GETTEXT, text.size(), reinterpret_cast<LParam>(text.data()));
    text.resize(length);
    return text;
}

std::pair<size_t, size_t> richSelection(WindowHandle window) {
    uint32_t start = 0;
    uint32_t end = 0;
    editProcedure(window, EM_GETSEL, reinterpret_cast<WParam>(&start), reinterpret_cast<LParam>(&end));
    return {start, end};
}

// A negative position is the end of the text.
void placeRichSelection(WindowHandle window, int64_t start, int64_t end) {
    const auto length = static_cast<int64_t>(richText(window).size());
    // In a text of 5 characters, -1 and 9 both become 5 and 3 stays 3, so a selection from 0 to -1
    // covers everything.
    const auto place = [length](int64_t at) { return at < 0 || at > length ? length : at; };
    editProcedure(window, EM_SETSEL, static_cast<WParam>(place(start)), static_cast<LParam>(place(end)));
}

// Brings the formats in step with a change from `before` to the text now.
// The changed stretch is put as near the old selection as the texts allow,
// so typing among equal characters formats the character typed.
void followRichChange(WindowHandle window, RichEditState& state, const std::u16string& before,
                      size_t selectionStart) {
    const std::u16string after = richText(window);
    // Equal texts are not enough to stop here: the list of formats must also have the right
    // length.
    if (after == before && state.formats.size() == after.size()) {
        return;
    }
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    // Typing "a" at position 1 of "aa" gives a common start of 2, because all the letters match.
    // Capped at the old selection start it is 1, the common end is then 1, and the one new format
    // goes in at index 1, where the letter was typed.
    prefix = std::min(prefix, selectionStart);
    size_t suffix = 0;
    // The end may use only what the start has left over, otherwise the two would overlap and the
    // stretch between them would have a negative length.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    std::vector<CharacterFormat>& formats = state.formats;
    // Brought to the old text's length first, because the erase below uses positions in that text.
    formats.resize(before.size(), state.defaultFormat);
    const CharacterFormat inserted = prefix > 0 ? formats[prefix - 1] : state.defaultFormat;
    // Deleting "bc" from "abcd" leaves a start of 1 and an end of 1: formats 1 and 2 are erased
    // and none inserted. A replacement does both.
    formats.erase(formats.begin() + static_cast<std::ptrdiff_t>(prefix),
                  formats.begin() + static_cast<std::ptrdiff_t>(before.size() - suffix));
    formats.insert(formats.begin() + static_cast<std::ptrdiff_t>(prefix), after.size() - suffix - prefix,
                   inserted);
}

// Names the messages that get the comparison before and after. A message that changes the text but
// is missing here would leave later formats beside the wrong characters, as they would be resized
// but not shifted.
bool richTextChanges(uint32_t message) {
    switch (message) {
        case WM_SETTEXT:
        // Typed characters and keys such as Delete arrive as different messages, so both are
        // listed; a key that changes nothing costs only the comparison.
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_CUT:
        case WM_CLEAR:
        case WM_PASTE:
        case WM_UNDO:
        case EM_UNDO:
        case EM_REPLACESEL:
            return true;
        default:
            return false;
    }
}

void applyRichFormat(CharacterFormat& format, const CharFormat& change) {
    const uint32_t effects = change.mask & kRichEffects;
    // Bits outside the mask are kept: bold and italic with a mask of CFM_BOLD and no effects
    // becomes italic alone.
    format.effects = (format.effects & ~effects) | (change.effects & effects);
    if ((change.mask & CFM_COLOR) != 0) {
        if ((change.effects & CFE_AUTOCOLOR) != 0) {
            // The stored colour is left as it is, since the flag makes readers ignore it.
            format.effects |= CFE_AUTOCOLOR;
        } else {
            format.effects &= ~CFE_AUTOCOLOR;
            format.color = change.textColor;
        }
    }
}

LResult setRichFormat(WindowHandle window, RichEditState& state, WParam which, const CharFormat* change) {
    if (change == nullptr) {
        return 0;
    }
    state.formats.resize(richText(window).size(), state.defaultFormat);
    // SCF_ALL is tested first and so wins over SCF_SELECTION. It changes the default format too,
    // so that text added later matches. SCF_DEFAULT is 0 and cannot be tested as a bit, which is
    // why it is the last branch.
    if ((which & SCF_ALL) != 0) {
        applyRichFormat(state.defaultFormat, *change);
        for (CharacterFormat& format : state.formats) {
            applyRichFormat(format, *change);
        }
    } else if ((which & SCF_SELECTION) != 0) {
        const auto [start, end] = richSelection(window);
        for (size_t at = start; at < end && at < state.formats.size(); ++at) {
            applyRichFormat(state.formats[at], *change);
        }
    } else {
        applyRichFormat(state.defaultFormat, *change);
    }
    return 1;
}

// Fills in everything with a full mask; getRichFormat then takes away the bits that differ over a
// selection.
void describeRichFormat(const CharacterFormat& format, CharFormat& out) {
    out.mask = kRichEffects | CFM_COLOR;
    out.effects = format.effects & (kRichEffects | CFE_AUTOCOLOR);
    out.textColor = (format.effects & CFE_AUTOCOLOR) != 0 ? 0 : format.color;
}

LResult getRichFormat(WindowHandle window, RichEditState& state, WParam which, CharFormat* out) {
    if (out == nullptr) {
        return 0;
    }
    state.formats.resize(richText(window).size(), state.defaultFormat);
    if ((which & SCF_SELECTION) == 0) {
        describeRichFormat(state.defaultFormat, *out);
        return out->mask;
    }
    const auto [start, end] = richSelection(window);
    if (start == end) {
        // With nothing selected the answer is the format of the character before the caret, the
        // same one followRichChange gives to text typed there.
        describeRichFormat(start > 0 ? state.formats[start - 1] : state.defaultFormat, *out);
        return out->mask;
    }
    describeRichFormat(state.formats[start], *out);
    for (size_t at = start + 1; at < end; ++at) {
        const CharacterFormat& other = state.formats[at];
        // The exclusive or leaves the bits that differ from the first character: bold beside bold
        // and italic drops CFM_ITALIC from the mask and keeps CFM_BOLD. The effects stay those of
        // the first character and count only where the mask still has the bit.
        out->mask &= ~((other.effects ^ state.formats[start].effects) & kRichEffects);
        // Two automatic colours are equal whatever colour is stored beside them; otherwise both
        // must have their own colour and the same one.
        if (!(other.effects & CFE_AUTOCOLOR) != !(state.formats[start].effects & CFE_AUTOCOLOR) ||
            ((other.effects & CFE_AUTOCOLOR) == 0 && other.color != state.formats[start].color)) {
            out->mask &= ~CFM_COLOR;
        }
    }
    return out->mask;
}

LResult richTextRange(WindowHandle window, TextRange* range) {
    if (range == nullptr || range->text == nullptr) {
        return 0;
    }
    const std::u16string text = richText(window);
    const auto length = static_cast<int64_t>(text.size());
    const auto place = [length](int64_t at) { return at < 0 || at > length ? length : at; };
    const int64_t start = place(range->range.cpMin);
    // A range whose end lies before its start becomes empty, so the caller gets just the zero and
    // a count of 0.
    const int64_t end = std::max(start, place(range->range.cpMax));
    std::copy(text.begin() + start, text.begin() + end, range->text);
    range->text[end - start] = u'\0';
    return static_cast<LResult>(end - start);
}

// Offers a mouse message to the parent; true when the parent keeps it.
bool keptByRichParent(WindowHandle window, const RichEditState& state, uint32_t message, WParam wParam,
                      LParam lParam) {
    // Without ENM_MOUSEEVENTS the parent is not asked, and messages other than the mouse's go
    // straight on.
    if ((state.eventMask & ENM_MOUSEEVENTS) == 0 || message < WM_MOUSEFIRST || message > WM_MOUSELAST) {
        return false;
    }
    MessageFilter filter;
    filter.message = message;
    filter.wParam = wParam;
    filter.lParam = lParam;
    return notifyParent(window, EN_MSGFILTER, filter.header) != 0;
}

}  // namespace

std::vector<RichRun> richEditRuns(WindowHandle window) {
    const std::u16string text = richText(window);
    RichEditState& state = richEditState(window);
    state.formats.resize(text.size(), state.defaultFormat);
    std::vector<RichRun> runs;
    for (size_t at = 0; at < text.size(); ++at) {
        const CharacterFormat& format = state.formats[at];
        // A run ends where the format changes: "aab" with a bold b gives "aa" and "b". The first
        // character starts a run in any case, so runs.back() has something to refer to; an empty
        // text gives no runs.
        if (at == 0 || format != state.formats[at - 1]) {
            runs.push_back({std::u16string(), format.effects, format.color});
        }
        runs.back().text.push_back(text[at]);
    }
    return runs;
}

LResult richEditProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            dropRichEditState(window);
            return editProcedure(window, message, wParam, lParam);
        case EM_SETSEL:
            // The signed cast keeps -1 negative, so that it is taken as the end of the text.
            placeRichSelection(window, static_cast<intptr_t>(wParam), lParam);
            return 0;
        case EM_EXSETSEL: {
            const auto* range = reinterpret_cast<const CharRange*>(lParam);
            if (range != nullptr) {
                placeRichSelection(window, range->cpMin, range->cpMax);
            }
            // Answers with the end actually reached, after positions past the text were brought
            // back to it.
            return static_cast<LResult>(richSelection(window).second);
        }
        case EM_EXGETSEL: {
            auto* range = reinterpret_cast<CharRange*>(lParam);
            if (range != nullptr) {
                const auto [start, end] = richSelection(window);
                range->cpMin = static_cast<int32_t>(start);
                range->cpMax = static_cast<int32_t>(end);
            }
            return 0;
        }
        case EM_SETCHARFORMAT:
            return setRichFormat(window, richEditState(window), wParam,
                                 reinterpret_cast<const CharFormat*>(lParam));
        case EM_GETCHARFORMAT:
            return getRichFormat(window, richEditState(window), wParam,
                                 reinterpret_cast<CharFormat*>(lParam));
        case EM_SETEVENTMASK: {
            RichEditState& state = richEditState(window);
            const LParam previous = state.eventMask;
            state.eventMask = lParam;
            return previous;
        }
        case EM_GETEVENTMASK:
            return richEditState(window).eventMask;
        case EM_GETTEXTRANGE:
            return richTextRange(window, reinterpret_cast<TextRange*>(lParam));
        default:
            break;
    }
    // Comes before the edit control sees the message, so a click the parent keeps does not move
    // the caret or the selection.
    if (keptByRichParent(window, richEditState(window), message, wParam, lParam)) {
        return 0;
    }
    if (!richTextChanges(message)) {
        return editProcedure(window, message, wParam, lParam);
    }
    RichEditState& state = richEditState(window);
    // Text and selection must be read before editProcedure runs; afterwards the old ones are gone
    // and followRichChange could not find what changed.
    const std::u16string before = richText(window);
    const size_t selectionStart = richSelection(window).first;
    const LResult result = editProcedure(window, message, wParam, lParam);
    if (message == WM_SETTEXT) {
        // A new text starts over in the default format.
        state.formats.assign(richText(window).size(), state.defaultFormat);
    } else {
        followRichChange(window, state, before, selectionStart);
    }
    return result;
}

}  // namespace platform::ui::detail
