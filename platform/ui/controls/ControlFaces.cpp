// What WM_PRINT draws: a window's frame and caption, its background, the
// face of each kind of control with its state (as plain boxes and text, not
// a theme), and its children over it.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"

namespace platform::ui::detail {

namespace {

uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

// A caption as drawn: "&&" as one ampersand, a single "&" gone.
std::u16string stripMnemonic(std::u16string_view caption) {
    // An "&" is skipped and the character after it is copied whatever it is, so the second half of
    // "&&" survives: "Save && &Exit" gives "Save & Exit". An "&" at the very end has nothing to
    // mark and is kept.
    std::u16string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        out.push_back(caption[i]);
    }
    return out;
}

Rect clientOf(WindowHandle window) {
    Rect r;
    getClientRect(window, r);
    return r;
}

// Draws with a pen and brush of the colours for the scope, then puts the old ones back.
class Tools {
public:
    // With `hollow` no brush is made and the stock NULL_BRUSH is selected, so shapes get an
    // outline and leave what lies inside them untouched. The `brush` colour is then ignored, which
    // is why callers pass 0 for it.
    Tools(DeviceContextHandle dc, uint32_t pen, uint32_t brush, bool hollow = false)
        : dc_(dc), pen_(createPen(PS_SOLID, 1, pen)), brush_(hollow ? nullptr : createSolidBrush(brush)) {
        oldPen_ = selectObject(dc_, pen_);
        oldBrush_ = selectObject(dc_, brush_ != nullptr ? brush_ : getStockObject(NULL_BRUSH));
    }
    // The old pen and brush go back first, because GDI does not delete an object that is still
    // selected in a context. The stock brush of the hollow case is not ours, so only a brush made
    // here is deleted.
    ~Tools() {
        selectObject(dc_, oldPen_);
        selectObject(dc_, oldBrush_);
        deleteObject(pen_);
        if (brush_ != nullptr) {
            deleteObject(brush_);
        }
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    DeviceContextHandle dc_;
    GdiObject pen_;
    GdiObject brush_;
    GdiObject oldPen_ = nullptr;
    GdiObject oldBrush_ = nullptr;
};

void box(DeviceContextHandle dc, const Rect& r, uint32_t frame, uint32_t inside) {
    Tools tools(dc, frame, inside);
    rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void frameOnly(DeviceContextHandle dc, const Rect& r, uint32_t frame) {
    Tools tools(dc, frame, 0, true);
    rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// The transparent mode keeps the fill already under the text, such as a selection band or a button
// face, visible between the glyphs. So the background has to be painted before this is called.
void inked(DeviceContextHandle dc, std::u16string_view s, Rect r, uint32_t format, uint32_t color) {
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, color);
    drawText(dc, s, r, format);
}

void text(DeviceContextHandle dc, std::u16string_view s, Rect r, uint32_t format, bool enabled) {
    inked(dc, s, r, format, getSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

// A selected row: the highlight with its text colour when the control is
// enabled, a grey band with white text when it is not, so both read.
uint32_t selectionInk(DeviceContextHandle dc, const Rect& row, bool enabled) {
    fillSolidRect(dc, row, getSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    return getSysColor(COLOR_HIGHLIGHTTEXT);
}

void arrow(DeviceContextHandle dc, const Rect& r, bool up, bool enabled = true) {
    // Three rows of 1, 3 and 5 pixels around the middle make the triangle. With cy = 10 an up
    // arrow puts its one-pixel tip at y = 9 and its base at 11; a down arrow has the tip at 11 and
    // the base at 9.
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.top + r.bottom) / 2;
    // A disabled arrow is grey, etched with a light copy one pixel down and right.
    for (const bool etch : {true, false}) {
        // The light copy belongs to the disabled look alone. It is drawn in the first pass so that
        // the grey arrow of the second pass covers it where the two overlap.
        if (etch && enabled) {
            continue;
        }
        const uint32_t ink = getSysColor(etch      ? COLOR_BTNHIGHLIGHT
                                         : enabled ? COLOR_BTNTEXT
                                                   : COLOR_GRAYTEXT);
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t y = up ? cy - 1 + i : cy + 1 - i;
            for (int32_t x = cx - i; x <= cx + i; ++x) {
                setPixel(dc, x + (etch ? 1 : 0), y + (etch ? 1 : 0), ink);
            }
        }
    }
}

// A button's caption in its room, centred on the room's height: on one line,
// or with BS_MULTILINE broken between words to the room's width as static
// text is, the lines centred together (the first ones kept when they overflow).
void caption(DeviceContextHandle dc, std::u16string_view s, Rect room, uint32_t align, bool multiLine,
             bool enabled) {
    if (!multiLine) {
        text(dc, s, room, align | DT_VCENTER | DT_SINGLELINE, enabled);
        return;
    }
    // A separate rectangle for measuring: DT_CALCRECT draws nothing and may change the rectangle
    // it is given, while `room` must keep its size for the real drawing. The width is the same in
    // both calls, so the lines break at the same words.
    Rect needed{room.left, 0, room.right, 0};
    const int32_t height = drawText(dc, s, needed, align | DT_WORDBREAK | DT_CALCRECT);
    // The spare height is split above and below: a room of 40 with 26 of text moves the top down
    // by 7. With 60 of text the difference is negative and the top stays, so the first lines are
    // the ones kept.
    room.top += std::max(0, (room.height() - height) / 2);
    text(dc, s, room, align | DT_WORDBREAK, enabled);
}

void drawButton(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    const uint32_t kind = styleOf(window) & BS_TYPEMASK;
    const bool multiLine = (styleOf(window) & BS_MULTILINE) != 0;
    const std::u16string label = getWindowText(window);
    const auto checked = sendMessage(window, BM_GETCHECK);
    const uint32_t face = getSysColor(COLOR_BTNFACE);
    const uint32_t dark = getSysColor(COLOR_BTNSHADOW);
    const uint32_t ink = getSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // A disabled check box or radio button's mark is no live white box.
    const uint32_t markFace = getSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const int32_t middle = (client.top + client.bottom) / 2;
    switch (kind) {
        case BS_GROUPBOX: {
            TextMetrics metrics;
            getTextMetrics(dc, metrics);
            // The frame's top edge runs through the middle of the label's line: with a text height
            // of 16 it lies 8 pixels below the client's top.
            frameOnly(dc, {client.left, client.top + metrics.height / 2, client.right, client.bottom}, dark);
            if (!label.empty()) {
                Size size;
                // The label is measured without its mnemonic marks, since the drawing below takes
                // them out as well; counting the "&" would make the gap in the frame too wide.
                getTextExtentPoint32(dc, stripMnemonic(label), size);
                // This patch of face colour cuts the frame open behind the label, so it comes
                // after the frame and before the text. The text starts at left + 8, and the patch
                // leaves 2 pixels free on both sides of it.
                fillSolidRect(
                    dc,
                    {client.left + 6, client.top, client.left + 10 + size.cx, client.top + metrics.height},
                    face);
                text(dc, label, {client.left + 8, client.top, client.right - 2, client.top + metrics.height},
                     DT_LEFT | DT_SINGLELINE, enabled);
            }
            return;
        }
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
            // The mark is 13 by 13 pixels around the middle row. The caption starts at 17, which
            // leaves a gap of 4 pixels after it.
            const Rect mark{client.left, middle - 6, client.left + 13, middle + 7};
            box(dc, mark, dark, markFace);
            if (checked != 0) {
                // The two strokes cross in the same square: as lineTo stops short of its end
                // point, both cover columns and rows 3 to 9 of the 13-pixel mark. That is why the
                // second one starts at right - 4 but aims at left + 2.
                Tools tools(dc, ink, 0, true);
                moveTo(dc, mark.left + 3, mark.top + 3);
                lineTo(dc, mark.right - 3, mark.bottom - 3);
                moveTo(dc, mark.right - 4, mark.top + 3);
                lineTo(dc, mark.left + 2, mark.bottom - 3);
            }
            caption(dc, label, {client.left + 17, client.top, client.right, client.bottom}, DT_LEFT,
                    multiLine, enabled);
            return;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            const Rect mark{client.left, middle - 6, client.left + 12, middle + 6};
            {
                // The inner scope puts the outline's pen and brush back before the dot below
                // selects its own.
                Tools tools(dc, dark, markFace);
                ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
            }
            if (checked != 0) {
                Tools tools(dc, ink, ink);
                // Inset by 3 on every side, the dot is 6 pixels across within the circle of 12.
                // Pen and brush share one colour, so it has no visible rim.
                ellipse(dc, mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3);
            }
            caption(dc, label, {client.left + 17, client.top, client.right, client.bottom}, DT_LEFT,
                    multiLine, enabled);
            return;
        }
        default: {
            // Kinds without a case of their own are drawn as push buttons too. The default button
            // has its outer frame in the text colour and a second one a pixel further in, which
            // together make a border 2 pixels thick.
            box(dc, client, kind == BS_DEFPUSHBUTTON ? ink : dark, face);
            if (kind == BS_DEFPUSHBUTTON) {
                frameOnly(dc, {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1}, ink);
            }
            caption(dc, label, client, DT_CENTER, multiLine, enabled);
            return;
        }
    }
}

void drawStatic(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    const uint32_t style = styleOf(window);
    // The low five bits are one number, the kind, and not separate flags, so it is compared whole.
    // The bits above them, such as SS_CENTERIMAGE, are tested on `style`.
    const uint32_t kind = style & 0x1F;
    if (kind == SS_ETCHEDHORZ) {
        fillSolidRect(dc, {client.left, client.top, client.right, client.top + 1},
                      getSysColor(COLOR_BTNSHADOW));
        return;
    }
    if (kind == SS_BITMAP || kind == SS_ICON) {
        // The picture the control holds, at its own size; without one (or
        // with a handle that is not a picture) a crossed frame.
        if (kind == SS_ICON) {
            const auto held = reinterpret_cast<IconHandle>(sendMessage(window, STM_GETICON));
            // A width and height of 0 without DI_DEFAULTSIZE make drawIconEx use the icon's own
            // size. If the handle is no icon or the drawing fails, control goes on to the crossed
            // frame below.
            if (isIcon(held) && drawIconEx(dc, client.left, client.top, held, 0, 0, DI_NORMAL)) {
                return;
            }
        } else if (const auto held =
                       reinterpret_cast<GdiObject>(sendMessage(window, STM_GETIMAGE, IMAGE_BITMAP))) {
            BitmapRecord record;
            // getObject returns how many bytes it filled in, so a result smaller than a whole
            // record means the handle did not describe a bitmap, and `record` must not be read.
            if (getObject(held, sizeof record, &record) >= static_cast<int>(sizeof record)) {
                if (const DeviceContextHandle memory = createCompatibleDC(dc)) {
                    const GdiObject previous = selectObject(memory, held);
                    // A transparent copy with a colour no pixel has: a plain copy
                    // that keeps to the context's origin and limit; centred in
                    // the control with SS_CENTERIMAGE.
                    const bool centred = (style & SS_CENTERIMAGE) != 0;
                    // A picture larger than the control gets a negative shift here, so its middle
                    // is what shows: a width of 100 with a picture of 32 starts at 34, and one of
                    // 120 starts at -10.
                    const int32_t left =
                        centred ? client.left + (client.width() - record.width) / 2 : client.left;
                    const int32_t top =
                        centred ? client.top + (client.height() - record.height) / 2 : client.top;
                    // GDI refuses to select a bitmap that is already selected in another memory
                    // context; `previous` is then null, nothing is copied, and the crossed frame
                    // is drawn instead.
                    const bool copied = previous != nullptr &&
                                        transparentBlt(dc, left, top, record.width, record.height, memory, 0,
                                                       0, record.width, record.height, 0xFFFFFFFF);
                    if (previous != nullptr) {
                        // The bitmap belongs to the control, so it is taken out of the memory
                        // context before that context is deleted, and it is not deleted here.
                        selectObject(memory, previous);
                    }
                    deleteDC(memory);
                    if (copied) {
                        return;
                    }
                }
            }
        }
        const uint32_t dark = getSysColor(COLOR_BTNSHADOW);
        // Reached when there was no picture to draw or drawing it failed; the successful branches
        // above have returned.
        frameOnly(dc, client, dark);
        Tools tools(dc, dark, 0, true);
        moveTo(dc, client.left, client.top);
        lineTo(dc, client.right - 1, client.bottom - 1);
        moveTo(dc, client.right - 1, client.top);
        lineTo(dc, client.left, client.bottom - 1);
        return;
    }
    const uint32_t align = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // SS_SIMPLE and SS_LEFTNOWORDWRAP keep to one line; SS_NOPREFIX shows "&" as it is.
    const uint32_t lines = kind == 0xB || kind == 0xC ? DT_SINGLELINE : DT_WORDBREAK;
    text(dc, getWindowText(window), client, align | lines | ((style & 0x80) != 0 ? DT_NOPREFIX : 0), enabled);
}

void drawEdit(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    const uint32_t style = styleOf(window);
    // Read-only and disabled edits share the grey background, but the text colour follows
    // `enabled` alone, so read-only text keeps the normal colour.
    const bool editable = enabled && (style & ES_READONLY) == 0;
    box(dc, client, getSysColor(COLOR_BTNSHADOW), getSysColor(editable ? COLOR_WINDOW : COLOR_BTNFACE));
    const bool multiLine = (style & ES_MULTILINE) != 0;
    const ScrollBars bars = multiLine ? editScrollBars(window) : unscrolled(client);
    const Rect& view = bars.view;
    Rect inner{view.left + 2, view.top, view.right - 2, view.bottom};
    const uint32_t align = (style & ES_RIGHT) != 0    ? DT_RIGHT
                           : (style & ES_CENTER) != 0 ? DT_CENTER
                                                      : DT_LEFT;
    std::u16string shown = getWindowText(window);
    if ((style & ES_PASSWORD) != 0) {
        // One star for each UTF-16 unit, put in before either drawing path, so the real text of a
        // password edit does not reach the picture.
        shown.assign(shown.size(), u'*');
    }
    if (!multiLine) {
        text(dc, shown, inner, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
        return;
    }
    // From the first line in view: the lines above lie over the top, cut off.
    const int level = saveDC(dc);
    // The clip is set while `inner` still describes the area in view. The next steps move its top
    // upwards, and a clip taken after that would let the scrolled-off lines paint over what lies
    // above the control's text.
    intersectClipRect(dc, inner);
    TextMetrics metrics;
    getTextMetrics(dc, metrics);
    inner.top -= std::max(0, bars.down.position) * metrics.height;
    text(dc, shown, inner,
         align | DT_NOPREFIX | ((style & ES_AUTOHSCROLL) != 0 ? 0u : static_cast<uint32_t>(DT_WORDBREAK)),
         enabled);
    // This drops the clip to the text area again; the scroll bars lie outside `view` and would be
    // cut off by it.
    restoreDC(dc, level);
    drawScrollBars(dc, bars);
}

// A rich edit's fonts, one for each mix of bold, italic, underline and
// strike-out, made when first needed, and each character's advance in them.
class RichFonts {
public:
    // `dc` is only borrowed and is used for measuring, so it must outlive this object. The
    // control's own font serves as the pattern for the others and is neither changed nor deleted.
    RichFonts(WindowHandle window, DeviceContextHandle dc) : dc_(dc) {
        const auto chosen = reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT));
        getFontDescription(chosen != nullptr ? chosen : getStockObject(DEFAULT_GUI_FONT), base_);
    }
    // None of these fonts may still be selected in a context at this point, or GDI will not delete
    // it. drawRichEdit sees to that with restoreDC, and richEditLines by selecting the old font
    // inside the block that holds its RichFonts.
    ~RichFonts() {
        for (const GdiObject font : fonts_) {
            if (font != nullptr) {
                deleteObject(font);
            }
        }
    }
    RichFonts(const RichFonts&) = delete;
    RichFonts& operator=(const RichFonts&) = delete;

    GdiObject fontFor(uint32_t effects) {
        // The masked flags are the slot number itself: with bold as 1 and underline as 4, a run
        // with both uses slot 5. Other effect bits, such as CFE_AUTOCOLOR, must be masked off
        // first or they would index past the array.
        const uint32_t k = effects & kEffects;
        if (fonts_[k] == nullptr) {
            LogFont font = base_;
            // Without the bold flag the weight stays that of the control's font. Italic, underline
            // and strike-out are set from the flags alone, whatever the control's font has.
            font.weight = (k & CFE_BOLD) != 0 ? FW_BOLD : base_.weight;
            font.italic = (k & CFE_ITALIC) != 0;
            font.underline = (k & CFE_UNDERLINE) != 0;
            font.strikeOut = (k & CFE_STRIKEOUT) != 0;
            fonts_[k] = createFontIndirect(font);
        }
        return fonts_[k];
    }
    int32_t widthOf(uint32_t effects, char16_t c) {
        const GdiObject font = fontFor(effects);
        // try_emplace finds or adds the entry in one lookup, and only a new entry is measured. The
        // layout asks for a width once per character and again for characters that move to the
        // next line, so the cache saves most of the selecting and measuring in a long text.
        const auto [at, made] = widths_.try_emplace({effects & kEffects, c}, 0);
        if (made) {
            const GdiObject old = selectObject(dc_, font);
            Size size;
            getTextExtentPoint32(dc_, std::u16string_view(&c, 1), size);
            at->second = size.cx;
            // The font selected before is put back after each measurement, so callers can ask for
            // widths without losing their own selection.
            selectObject(dc_, old);
        }
        return at->second;
    }

private:
    static constexpr uint32_t kEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
    DeviceContextHandle dc_;
    LogFont base_;
    // One slot for each value the masked flags can take; a null slot has not been needed yet.
    GdiObject fonts_[kEffects + 1] = {};
    std::map<std::pair<uint32_t, char16_t>, int32_t> widths_;
};

// A character laid out: the run it came from, its place in the text and on its line.
struct Placed {
    char16_t c;
    size_t run;
    // Counted over the text of all runs together with the line-end characters, so it can be
    // compared with a caret position.
    size_t index;
    // In pixels from the left edge of its line, not of the control.
    int32_t x;
};

// The characters of the runs in lines: broken at line ends and, when the
// edit wraps, between words at `width`; with `starts`, where in the text each line starts.
std::vector<std::vector<Placed>> richLines(const std::vector<RichRun>& runs, RichFonts& fonts, int32_t width,
                                           bool multiLine, bool wraps,
                                           std::vector<size_t>* starts = nullptr) {
    // There is one line from the start, so an empty text still yields one empty line beginning at
    // 0, and `lines.back()` is valid throughout. `lines` and `begun` must grow together, one entry
    // each per line.
    std::vector<std::vector<Placed>> lines(1);
    std::vector<size_t> begun(1, 0);
    int32_t x = 0;
    size_t index = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (size_t i = 0; i < runs[r].text.size(); ++i, ++index) {
            const char16_t c = runs[r].text[i];
            const int32_t advance = fonts.widthOf(runs[r].effects, c);
            if (c == u'\r' || c == u'\n') {
                // "\r\n" inside a run is a single break. In "ab\r\ncd" the "\r" is at 2; the pair
                // moves `index` on to 3, the new line is recorded as starting at 4, and the loop's
                // own step then gives "c" the index 4.
                const bool pair = c == u'\r' && i + 1 < runs[r].text.size() && runs[r].text[i + 1] == u'\n';
                if (pair) {
                    ++i;
                    ++index;
                }
                if (multiLine) {
                    lines.emplace_back();
                    begun.push_back(index + 1);
                    x = 0;
                }
                // Line-end characters are not placed on any line. In a single-line edit they are
                // dropped without starting a new line, but `index` still counts them.
                continue;
            }
            std::vector<Placed>& line = lines.back();
            // Blanks may run past the width, so the next line starts with a word and not with a
            // blank. The check for an empty line lets a character wider than the whole width stay
            // where it is, instead of leaving an empty line before it.
            if (wraps && c != u' ' && x + advance > width && !line.empty()) {
                // Back to the last blank: the word moves down whole, unless it fills the line alone.
                size_t cut = line.size();
                // With 10 pixels a character and a width of 55, "one two" overflows at the "w",
                // which would end at 60. The cut goes back to 4, just after the blank; "t" moves
                // down to x = 0 and "w" follows at 10. The new line starts at index 4.
                while (cut > 0 && line[cut - 1].c != u' ') {
                    --cut;
                }
                std::vector<Placed> moved;
                // A cut of 0 means the line has no blank: nothing moves, and the long word is
                // broken right before the current character.
                if (cut > 0) {
                    // The characters are copied out before the new line is added, because
                    // emplace_back may move the lines in memory and leave the reference `line`
                    // dangling. From there on the code goes through `lines.back()`.
                    moved.assign(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
                    line.resize(cut);
                }
                lines.emplace_back();
                // If a word moved, the line starts with its first character; otherwise it starts
                // with the character about to be placed, as when the overflow comes right after a
                // blank.
                begun.push_back(moved.empty() ? index : moved.front().index);
                x = 0;
                // The moved characters keep their run and index but are given new places from the
                // left edge, and `x` ends where the current character goes.
                for (Placed& p : moved) {
                    const int32_t w = fonts.widthOf(runs[p.run].effects, p.c);
                    lines.back().push_back({p.c, p.run, p.index, x});
                    x += w;
                }
            }
            lines.back().push_back({c, r, index, x});
            x += advance;
        }
    }
    if (starts != nullptr) {
        *starts = std::move(begun);
    }
    return lines;
}

// Drawing and line counting both ask this one function, so they agree on whether lines wrap. A
// change made in only one of them would put the caret's line and the scroll range at odds with the
// picture.
bool richWraps(uint32_t style) { return (style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0; }

// A rich edit: its text from its first line in view, each run in its own
// format, broken at line ends and, when it is multi-line without horizontal
// scrolling, between words at the control's width.
void drawRichEdit(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    const uint32_t style = styleOf(window);
    const uint32_t background = getSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    if ((style & WS_BORDER) != 0) {
        box(dc, client, getSysColor(COLOR_BTNSHADOW), background);
    } else {
        fillSolidRect(dc, client, background);
    }
    const ScrollBars bars = editScrollBars(window);
    const Rect& view = bars.view;
    // The width of this area is the width at which the text wraps. richEditLines breaks the same
    // text in the same places only when it is given the same width.
    const Rect inner{view.left + 2, view.top + 1, view.right - 2, view.bottom - 1};
    const std::vector<RichRun> runs = richEditRuns(window);
    RichFonts fonts(window, dc);
    const std::vector<std::vector<Placed>> lines =
        richLines(runs, fonts, inner.width(), (style & ES_MULTILINE) != 0, richWraps(style));

    // The context still has the control's own font selected here, and its height is used for all
    // lines, whatever mix of effects they hold. It must be read before the loop selects the fonts
    // of the runs.
    TextMetrics metrics;
    getTextMetrics(dc, metrics);
    const int level = saveDC(dc);
    intersectClipRect(dc, inner);
    setBkMode(dc, TRANSPARENT);
    int32_t y = inner.top;
    // The position is a line number, so lines above the view are skipped altogether. The whole
    // text has still been laid out first, as where a line breaks depends on the text before it.
    for (size_t l = static_cast<size_t>(std::max(0, bars.down.position)); l < lines.size(); ++l) {
        const std::vector<Placed>& line = lines[l];
        if (y >= inner.bottom) {
            break;
        }
        // Neighbouring characters of the same run are joined and drawn with a single call. A
        // change of run ends the piece, and the next one starts at the x the layout gave its first
        // character.
        for (size_t start = 0; start < line.size();) {
            size_t end = start;
            std::u16string piece;
            while (end < line.size() && line[end].run == line[start].run) {
                piece.push_back(line[end++].c);
            }
            const RichRun& run = runs[line[start].run];
            selectObject(dc, fonts.fontFor(run.effects));
            // A disabled control greys its runs whatever their colours; otherwise a run's own
            // colour counts only when it does not ask for the automatic one.
            setTextColor(dc, !enabled                             ? getSysColor(COLOR_GRAYTEXT)
                             : (run.effects & CFE_AUTOCOLOR) != 0 ? getSysColor(COLOR_WINDOWTEXT)
                                                                  : run.color);
            textOut(dc, inner.left + line[start].x, y, piece);
            start = end;
        }
        y += metrics.height;
    }
    // Besides lifting the clip, this puts back the font that was selected before the loop, so the
    // destructor of `fonts` can delete those it made.
    restoreDC(dc, level);
    drawScrollBars(dc, bars);
}

void drawCombo(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    // The window may be taller than the line that shows the choice, so only the top
    // kComboLineHeight pixels, or fewer if the client is lower, are painted.
    const Rect field{client.left, client.top, client.right,
                     std::min(client.bottom, client.top + kComboLineHeight)};
    box(dc, field, getSysColor(COLOR_BTNSHADOW), getSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // The button is 16 pixels wide, one pixel inside the field's frame. In a field from 0 to 100
    // it takes 83 to 99, and the text gets 3 to 81.
    const Rect button{field.right - 17, field.top + 1, field.right - 1, field.bottom - 1};
    box(dc, button, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_BTNFACE));
    arrow(dc, button, false, enabled);
    text(dc, getWindowText(window), {field.left + 3, field.top, button.left - 2, field.bottom},
         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
}

void drawListBox(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    box(dc, client, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_WINDOW));
    const auto count = static_cast<int32_t>(sendMessage(window, LB_GETCOUNT));
    const auto selected = static_cast<int32_t>(sendMessage(window, LB_GETCURSEL));
    for (int32_t i = 0, y = client.top + 1; i < count && y < client.bottom; ++i, y += 16) {
        // One character more than the reported length makes room for the terminating null that
        // LB_GETTEXT writes. The max turns the error result, which is negative, into an empty text
        // instead of a huge size.
        std::u16string item(
            static_cast<size_t>(std::max<LResult>(0, sendMessage(window, LB_GETTEXTLEN, i))) + 1, u'\0');
        sendMessage(window, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(item.data()));
        // Cuts off the terminator and whatever follows it, so the string's size is that of the
        // text alone.
        item.resize(std::char_traits<char16_t>::length(item.c_str()));
        const Rect row{client.left + 1, y, client.right - 1, y + 16};
        // selectionInk also fills the row, so it has to run before the text is drawn.
        const uint32_t ink = i == selected ? selectionInk(dc, row, enabled)
                                           : getSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        inked(dc, item, {row.left + 2, row.top, row.right, row.bottom},
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, ink);
    }
}

// A dropped combo box's list: the combo box's entries from the first it shows.
void drawDropList(WindowHandle list, DeviceContextHandle dc, const Rect& client) {
    // The list window keeps the handle of its combo box in its extra bytes at offset 0, and the
    // entries are asked of the combo box, not of the list.
    const auto combo = reinterpret_cast<WindowHandle>(getWindowLongPtr(list, 0));
    box(dc, client, getSysColor(COLOR_BTNTEXT), getSysColor(COLOR_WINDOW));
    // The handle may be null or its window already gone; the list is then left as an empty box.
    if (!isWindow(combo)) {
        return;
    }
    const auto count = static_cast<int32_t>(sendMessage(combo, CB_GETCOUNT));
    const auto selected = static_cast<int32_t>(sendMessage(combo, CB_GETCURSEL));
    // Rows start at the first entry scrolled into view, while `i` stays the entry's number in the
    // combo box, so it can be compared with the selection directly.
    for (int32_t i = comboListTop(combo, list), y = client.top + 1; i < count && y < client.bottom - 1;
         ++i, y += kComboItemHeight) {
        std::u16string item(
            static_cast<size_t>(std::max<LResult>(0, sendMessage(combo, CB_GETLBTEXTLEN, i))) + 1, u'\0');
        sendMessage(combo, CB_GETLBTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(item.data()));
        item.resize(std::char_traits<char16_t>::length(item.c_str()));
        const Rect row{client.left + 1, y, client.right - 1, y + kComboItemHeight};
        const uint32_t ink = i == selected ? selectionInk(dc, row, true) : getSysColor(COLOR_WINDOWTEXT);
        inked(dc, item, {row.left + 2, row.top, row.right, row.bottom},
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, ink);
    }
}

void drawUpDown(DeviceContextHandle dc, const Rect& client, bool horizontal, bool enabled) {
    // The second half starts exactly where the first ends, so an odd size leaves neither a gap nor
    // an overlap: a height of 21 gives 0 to 10 and 10 to 21.
    const Rect first = horizontal
                           ? Rect{client.left, client.top, (client.left + client.right) / 2, client.bottom}
                           : Rect{client.left, client.top, client.right, (client.top + client.bottom) / 2};
    const Rect second = horizontal ? Rect{first.right, client.top, client.right, client.bottom}
                                   : Rect{client.left, first.bottom, client.right, client.bottom};
    for (const Rect& r : {first, second}) {
        box(dc, r, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_BTNFACE));
    }
    arrow(dc, first, true, enabled);
    arrow(dc, second, false, enabled);
}

void drawProgress(WindowHandle window, DeviceContextHandle dc, const Rect& client) {
    box(dc, client, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_BTNFACE));
    // PBM_GETRANGE answers with the low limit when its parameter is nonzero and with the high
    // limit when it is 0.
    const auto low = static_cast<int64_t>(sendMessage(window, PBM_GETRANGE, 1));
    const auto high = static_cast<int64_t>(sendMessage(window, PBM_GETRANGE, 0));
    const auto position = static_cast<int64_t>(sendMessage(window, PBM_GETPOS));
    // An empty or reversed range would divide by zero or turn the bar round below; just the empty
    // box remains.
    if (high <= low) {
        return;
    }
    // The clamp keeps the bar inside its frame when the position lies outside the range. The
    // 64-bit type carries the multiplication below past what 32 bits hold.
    const int64_t part = std::clamp<int64_t>(position, low, high) - low;
    if ((styleOf(window) & PBS_VERTICAL) != 0) {
        // Upright: the part done rises from the bottom.
        const auto done = static_cast<int32_t>((client.height() - 2) * part / (high - low));
        fillSolidRect(dc, {client.left + 1, client.bottom - 1 - done, client.right - 1, client.bottom - 1},
                      getSysColor(COLOR_HIGHLIGHT));
    } else {
        // The product comes before the division so that no fraction is lost early: a width of 102
        // with a range of 0 to 200 and a position of 50 gives 100 * 50 / 200 = 25 pixels.
        const auto done = static_cast<int32_t>((client.width() - 2) * part / (high - low));
        fillSolidRect(dc, {client.left + 1, client.top + 1, client.left + 1 + done, client.bottom - 1},
                      getSysColor(COLOR_HIGHLIGHT));
    }
}

void drawSlider(WindowHandle window, DeviceContextHandle dc, const Rect& client) {
    const int32_t middle = (client.top + client.bottom) / 2;
    fillSolidRect(dc, {client.left + 4, middle - 1, client.right - 4, middle + 1},
                  getSysColor(COLOR_BTNSHADOW));
    const auto low = static_cast<int64_t>(sendMessage(window, TBM_GETRANGEMIN));
    const auto high = static_cast<int64_t>(sendMessage(window, TBM_GETRANGEMAX));
    const auto position = static_cast<int64_t>(sendMessage(window, TBM_GETPOS));
    // The thumb's centre travels between 4 pixels from the left and 4 from the right, the ends of
    // the channel. With a width of 108, a range of 0 to 10 and a position of 5 it stands at 4 +
    // 100 * 5 / 10 = 54. An empty range leaves it at the left end.
    const int32_t x =
        high > low
            ? client.left + 4 + static_cast<int32_t>((client.width() - 8) * (position - low) / (high - low))
            : client.left + 4;
    // Nine pixels wide, with `x` as the middle column, so the thumb points straight at the tick of
    // its value.
    box(dc, {x - 4, middle - 8, x + 5, middle + 8}, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_BTNFACE));
    // The tick marks below the channel: the ends and those between, each
    // pixel column once.
    const auto count = static_cast<int64_t>(sendMessage(window, TBM_GETNUMTICS));
    // The number of ticks includes the two ends, so fewer than 2 means there are none to draw. The
    // range test protects the division in `tickAt`.
    if (count < 2 || high <= low) {
        return;
    }
    const auto* inner = reinterpret_cast<const int32_t*>(sendMessage(window, TBM_GETPTICS));
    // In a low control the ticks are moved up so that the longest, 4 pixels, still fits above the
    // bottom edge.
    const int32_t tickTop = std::min(middle + 9, client.bottom - 4);
    auto tickAt = [&](int64_t value, int32_t length) {
        const int32_t at =
            client.left + 4 + static_cast<int32_t>((client.width() - 8) * (value - low) / (high - low));
        fillSolidRect(dc, {at, tickTop, at + 1, tickTop + length}, getSysColor(COLOR_BTNTEXT));
        return at;
    };
    tickAt(low, 4);
    tickAt(high, 4);
    int32_t last = -1;
    // The array holds the ticks between the ends only, hence count - 2 entries, and the pointer
    // may be null when there are none.
    for (int64_t i = 0; inner != nullptr && i < count - 2; ++i) {
        const int32_t at =
            client.left + 4 + static_cast<int32_t>((client.width() - 8) * (inner[i] - low) / (high - low));
        // With many ticks on a short channel, neighbouring values fall on the same pixel column;
        // comparing with the last column drawn skips the repeats.
        if (at != last) {
            last = tickAt(inner[i], 3);
        }
    }
}

void drawTabs(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    Rect body = client;
    // With 0 as its parameter the message turns the whole client area into the page area below the
    // tabs. The page's frame is then drawn from 4 pixels above that.
    sendMessage(window, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&body));
    frameOnly(dc, {client.left, body.top - 4, client.right, client.bottom}, getSysColor(COLOR_BTNSHADOW));
    const auto count = static_cast<int32_t>(sendMessage(window, TCM_GETITEMCOUNT));
    const auto selected = static_cast<int32_t>(sendMessage(window, TCM_GETCURSEL));
    // Tabs scrolled out of the row are not drawn; one the arrows cut shows up to them.
    Rect back;
    Rect forward;
    const bool arrows = getTabScrollArrows(window, back, forward);
    const int level = saveDC(dc);
    if (arrows) {
        // The clip ends at the left arrow, so a tab that is partly under the arrows is cut there
        // and not drawn beneath them.
        intersectClipRect(dc, {client.left, client.top, back.left, client.bottom});
    }
    for (int32_t i = 0; i < count; ++i) {
        Rect tab;
        if (sendMessage(window, TCM_GETITEMRECT, static_cast<WParam>(i), reinterpret_cast<LParam>(&tab)) ==
                0 ||
            tab.right <= client.left || (arrows && tab.left >= back.left)) {
            continue;
        }
        // The buffer starts zeroed, so a failed query draws an empty tab. Titles longer than 127
        // characters are cut, as the last place is for the terminating null.
        char16_t buffer[128] = {};
        TabItem item{TCIF_TEXT, 0, 0, buffer, 128};
        sendMessage(window, TCM_GETITEMW, static_cast<WParam>(i), reinterpret_cast<LParam>(&item));
        if (i == selected) {
            // The selected tab reaches 2 pixels higher than its neighbours, which makes it stand
            // out.
            tab.top -= 2;
        }
        box(dc, tab, getSysColor(COLOR_BTNSHADOW), getSysColor(i == selected ? COLOR_WINDOW : COLOR_BTNFACE));
        text(dc, buffer, tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    }
    // The arrows lie beyond the clip set above, so it has to go before they are drawn.
    restoreDC(dc, level);
    if (arrows) {
        drawFrameControl(dc, back, DFC_SCROLL, DFCS_SCROLLLEFT);
        drawFrameControl(dc, forward, DFC_SCROLL, DFCS_SCROLLRIGHT);
    }
}

// Dotted lines from each item to its parent's and its siblings' lines, as a
// tree with TVS_HASLINES draws them (TVS_LINESATROOT joins the top level too).
void treeLines(WindowHandle window, DeviceContextHandle dc, TreeItemHandle item, const TreeItemIndent& at) {
    const uint32_t style = styleOf(window);
    const bool root = getNextTreeItem(window, item, TVGN_PARENT) == nullptr;
    if ((style & TVS_HASLINES) == 0 || (root && (style & TVS_LINESATROOT) == 0)) {
        return;
    }
    const uint32_t ink = getSysColor(COLOR_GRAYTEXT);
    const auto dotted = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // Works for a horizontal or vertical line running right or down. Where start and end are
        // equal in one direction, that step is 0.
        for (int32_t x = x0, y = y0; x <= x1 && y <= y1; x += x1 > x0 ? 1 : 0, y += y1 > y0 ? 1 : 0) {
            // The pattern depends on the pixel's place in the context and not on the start of the
            // line, so pieces drawn row by row join into one even dotted line.
            if (((x + y) & 1) == 0) {
                setPixel(dc, x, y, ink);
            }
            // Needed for a line of a single point: both steps are 0 there, and the loop's own
            // condition would hold for ever.
            if (x == x1 && y == y1) {
                break;
            }
        }
    };
    const int32_t middleX = (at.cell.left + at.cell.right) / 2;
    const int32_t middleY = (at.cell.top + at.cell.bottom) / 2;
    const bool hasNext = getNextTreeItem(window, item, TVGN_NEXT) != nullptr;
    const bool hasPrevious = getNextTreeItem(window, item, TVGN_PREVIOUS) != nullptr;
    // The upright starts at the cell's top to meet the row above, except for the first top-level
    // item, which has nothing above it. It goes on to the cell's bottom when a sibling follows;
    // otherwise it stops at the middle and forms a corner.
    dotted(middleX, (root && !hasPrevious) ? middleY : at.cell.top, middleX,
           hasNext ? at.cell.bottom - 1 : middleY);
    dotted(middleX, middleY, at.cell.right - 2, middleY);
    // The lines of the ancestors that go on below this row.
    int32_t x = middleX;
    // Each step up the tree moves one indent to the left: with the item's line at 50 and an indent
    // of 19, its parent's is at 31 and the grandparent's at 12. Only an ancestor with a later
    // sibling has a line passing through this row.
    for (TreeItemHandle up = getNextTreeItem(window, item, TVGN_PARENT); up != nullptr;
         up = getNextTreeItem(window, up, TVGN_PARENT)) {
        x -= at.indent;
        const bool upRoot = getNextTreeItem(window, up, TVGN_PARENT) == nullptr;
        // Without TVS_LINESATROOT the top level has no lines, and nothing lies above it, so the
        // walk ends here.
        if (upRoot && (style & TVS_LINESATROOT) == 0) {
            break;
        }
        if (getNextTreeItem(window, up, TVGN_NEXT) != nullptr) {
            dotted(x, at.cell.top, x, at.cell.bottom - 1);
        }
    }
}

// A box with a minus when the item is expanded, a plus when it is not.
void treeButton(WindowHandle window, DeviceContextHandle dc, TreeItemHandle item, const TreeItemIndent& at) {
    const int32_t middleX = (at.cell.left + at.cell.right) / 2;
    const int32_t middleY = (at.cell.top + at.cell.bottom) / 2;
    // A square of 9 pixels with the cell's middle in its exact centre. drawTree calls this after
    // treeLines, so the filled box covers the crossing of the dotted lines.
    const Rect square{middleX - 4, middleY - 4, middleX + 5, middleY + 5};
    box(dc, square, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_WINDOW));
    const uint32_t ink = getSysColor(COLOR_WINDOWTEXT);
    fillSolidRect(dc, {square.left + 2, middleY, square.right - 2, middleY + 1}, ink);
    const auto state = static_cast<uint32_t>(
        sendMessage(window, TVM_GETITEMSTATE, reinterpret_cast<WParam>(item), TVIS_EXPANDED));
    // The horizontal bar is there in both states; the upright added here turns the minus into a
    // plus.
    if ((state & TVIS_EXPANDED) == 0) {
        fillSolidRect(dc, {middleX, square.top + 2, middleX + 1, square.bottom - 2}, ink);
    }
}

void drawTree(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    box(dc, client, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_WINDOW));
    const ScrollBars bars = treeViewScrollBars(window);
    for (TreeItemHandle item = getNextTreeItem(window, nullptr, TVGN_FIRSTVISIBLE); item != nullptr;
         item = getNextTreeItem(window, item, TVGN_NEXTVISIBLE)) {
        Rect label;
        // Items come from top to bottom, so the first one below the view ends the walk. An item
        // without a rectangle ends it as well.
        if (!getTreeItemRect(window, item, true, label) || label.top >= bars.view.bottom) {
            break;
        }
        if (TreeItemIndent at; getTreeItemIndent(window, item, at)) {
            treeLines(window, dc, item, at);
            if (at.button) {
                treeButton(window, dc, item, at);
            }
            TreeItem image;
            image.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
            image.item = item;
            image.stateMask = TVIS_SELECTED;
            const auto images =
                reinterpret_cast<ImageListHandle>(sendMessage(window, TVM_GETIMAGELIST, TVSIL_NORMAL));
            if (at.icon.width() > 0 && images != nullptr &&
                sendMessage(window, TVM_GETITEMW, 0, reinterpret_cast<LParam>(&image)) != 0) {
                const int32_t index = (image.state & TVIS_SELECTED) != 0 ? image.selectedImage : image.image;
                // An item may have no picture or an index the list does not hold; the range is
                // checked before the index is used.
                if (index >= 0 && index < imageListGetImageCount(images)) {
                    imageListDraw(images, index, dc, at.icon.left, at.icon.top, ILD_TRANSPARENT);
                }
            }
        }
        const auto state = static_cast<uint32_t>(sendMessage(
            window, TVM_GETITEMSTATE, reinterpret_cast<WParam>(item), TVIS_SELECTED | TVIS_STATEIMAGEMASK));
        const uint32_t ink = (state & TVIS_SELECTED) != 0
                                 ? selectionInk(dc, label, enabled)
                                 : getSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        // State image 0 means the item has no check box, even in a tree with TVS_CHECKBOXES; 1 is
        // an empty box and 2 a checked one, which gets the filled square.
        if (stateImageIndex(state) != 0 && (styleOf(window) & TVS_CHECKBOXES) != 0) {
            const Rect mark{label.left - 14, label.top + 2, label.left - 2, label.bottom - 2};
            box(dc, mark, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_WINDOW));
            if (stateImageIndex(state) == 2) {
                fillSolidRect(dc, {mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3},
                              getSysColor(COLOR_BTNTEXT));
            }
        }
        // The text may run 40 pixels past the label's right edge, while the selection band above
        // keeps to the label itself.
        inked(dc, getTreeItemText(window, item), {label.left + 2, label.top, label.right + 40, label.bottom},
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, ink);
    }
    drawScrollBars(dc, bars);
}

// The column titles of a report list, over the band at its top: drawn by
// the list and again by the header child that lies over the band.
void drawColumnTitles(WindowHandle list, DeviceContextHandle dc, int32_t left, int32_t top, bool enabled) {
    // `left` already includes the horizontal scrolling and may be negative, so the titles move
    // together with the columns below them.
    int32_t x = left;
    for (int32_t column = 0;; ++column) {
        char16_t buffer[128] = {};
        ListColumn info;
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        info.text = buffer;
        info.textMax = 128;
        // The number of columns is not asked for: the loop ends at the first index the list does
        // not answer.
        if (sendMessage(list, LVM_GETCOLUMNW, static_cast<WParam>(column), reinterpret_cast<LParam>(&info)) ==
            0) {
            break;
        }
        const Rect cell{x, top, x + info.width, top + kListHeaderHeight};
        box(dc, cell, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_BTNFACE));
        text(dc, buffer, {cell.left + 4, cell.top, cell.right - 3, cell.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, enabled);
        x += info.width;
    }
}

void drawHeader(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    fillSolidRect(dc, client, getSysColor(COLOR_BTNFACE));
    const WindowHandle list = getParent(window);
    // Only a list view understands the column messages sent by drawColumnTitles; under another
    // parent just the plain band is drawn.
    if (list != nullptr && getClassName(list) == WC_LISTVIEW) {
        // The scroll offset is worked out as in drawList, so the titles drawn here fall exactly
        // over those the list has already drawn. They are grey when either the header or the list
        // is disabled.
        drawColumnTitles(list, dc, client.left - listViewScrollBars(list).across.position, client.top,
                         enabled && isWindowEnabled(list));
    }
}

void drawList(WindowHandle window, DeviceContextHandle dc, const Rect& client, bool enabled) {
    box(dc, client, getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_WINDOW));
    const uint32_t view = styleOf(window) & LVS_TYPEMASK;
    const bool report = view == LVS_REPORT;
    const auto extended = static_cast<uint32_t>(sendMessage(window, LVM_GETEXTENDEDLISTVIEWSTYLE));
    const bool fullRow = report && (extended & LVS_EX_FULLROWSELECT) != 0;
    const bool grid = report && (extended & LVS_EX_GRIDLINES) != 0;
    const bool header = report && (styleOf(window) & LVS_NOCOLUMNHEADER) == 0;
    const ScrollBars bars = listViewScrollBars(window);
    if (header) {
        drawColumnTitles(window, dc, client.left - bars.across.position, client.top, enabled);
    }
    const uint32_t plainInk = getSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const auto count = static_cast<int32_t>(sendMessage(window, LVM_GETITEMCOUNT));
    for (int32_t i = 0; i < count; ++i) {
        Rect label;
        Rect icon;
        Rect bounds;
        if (!getListItemRect(window, i, LVIR_LABEL, label) || !getListItemRect(window, i, LVIR_ICON, icon) ||
            !getListItemRect(window, i, LVIR_BOUNDS, bounds)) {
            continue;
        }
        // Skips rows below the view or wholly behind the header band. The loop goes on instead of
        // stopping, since in views with several columns a later item can be higher up again.
        if (label.top >= bars.view.bottom || label.bottom <= (header ? kListHeaderHeight : 0)) {
            continue;
        }
        ListItem image;
        image.mask = LVIF_IMAGE;
        image.item = i;
        // Set beforehand, so that a failed query counts as an item without a picture. Where there
        // is room for an icon, an empty frame then marks its place.
        image.image = -1;
        sendMessage(window, LVM_GETITEMW, 0, reinterpret_cast<LParam>(&image));
        const auto images = reinterpret_cast<ImageListHandle>(
            sendMessage(window, LVM_GETIMAGELIST, view == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL));
        if (images != nullptr && image.image >= 0 && image.image < imageListGetImageCount(images)) {
            imageListDraw(images, image.image, dc, icon.left, icon.top, ILD_TRANSPARENT);
        } else if (icon.width() > 0) {
            frameOnly(dc, icon, getSysColor(COLOR_BTNSHADOW));
        }
        const bool selected = (sendMessage(window, LVM_GETITEMSTATE, static_cast<WParam>(i), LVIS_SELECTED) &
                               LVIS_SELECTED) != 0;
        // Even with full-row selection the band starts at the label, not at the row's left edge;
        // it is painted after the icon and would cover it otherwise.
        const Rect band = fullRow ? Rect{label.left, bounds.top, bounds.right, bounds.bottom} : label;
        const uint32_t ink = selected ? selectionInk(dc, band, enabled) : plainInk;
        if (report || view == LVS_LIST) {
            inked(dc, getListItemText(window, i, 0),
                  {label.left + 2, label.top, label.right - 2, label.bottom},
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, ink);
        } else {
            // An icon's label: centred, broken between words on at most two lines, "..." when more is left.
            inked(dc, getListItemText(window, i, 0),
                  {label.left + 1, label.top + 1, label.right - 1, label.bottom},
                  DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS, ink);
        }
        if (report) {
            for (int32_t column = 1;; ++column) {
                // LVM_GETSUBITEMRECT reads its question from the rectangle it fills: `left` holds
                // the part wanted and `top` the column. So the rectangle is set up afresh for each
                // column.
                Rect cell{LVIR_LABEL, column, 0, 0};
                if (sendMessage(window, LVM_GETSUBITEMRECT, static_cast<WParam>(i),
                                reinterpret_cast<LParam>(&cell)) == 0) {
                    break;
                }
                inked(dc, getListItemText(window, i, column),
                      {cell.left + 4, cell.top, cell.right - 3, cell.bottom},
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                      selected && fullRow ? ink : plainInk);
            }
        }
        if (grid) {
            fillSolidRect(dc, {bounds.left, bounds.bottom - 1, bounds.right, bounds.bottom},
                          getSysColor(COLOR_BTNFACE));
        }
    }
    if (grid) {
        // The column borders down the whole list.
        int32_t x = client.left - bars.across.position;
        for (int32_t column = 0;; ++column) {
            ListColumn info;
            info.mask = LVCF_WIDTH;
            if (sendMessage(window, LVM_GETCOLUMNW, static_cast<WParam>(column),
                            reinterpret_cast<LParam>(&info)) == 0) {
                break;
            }
            x += info.width;
            fillSolidRect(dc, {x - 1, client.top + (header ? kListHeaderHeight : 0), x, client.bottom - 1},
                          getSysColor(COLOR_BTNFACE));
        }
    }
    drawScrollBars(dc, bars);
}

// A top-level window's frame with its caption bar.
void drawFrame(WindowHandle window, DeviceContextHandle dc, const Rect& whole, Point clientOffset) {
    // A control's frame is its border alone: what else its non-client area
    // holds (an embedded button) is drawn by its own window.
    if ((styleOf(window) & WS_CHILD) == 0) {
        fillSolidRect(dc, whole, getSysColor(COLOR_BTNFACE));
    }
    frameOnly(dc, whole, getSysColor(COLOR_BTNSHADOW));
    // WS_CAPTION is made of two style bits, one of which is WS_BORDER, so both must be set; a test
    // for nonzero would give a window with a mere border a caption. The height test leaves at
    // least 3 pixels for the bar.
    if ((styleOf(window) & WS_CAPTION) == WS_CAPTION && clientOffset.y > 4) {
        const Rect bar{whole.left + 1, whole.top + 1, whole.right - 1, clientOffset.y - 1};
        fillSolidRect(dc, bar, getSysColor(COLOR_HIGHLIGHT));
        int32_t left = bar.left + 6;
        // A window with a system menu shows its small icon before the title.
        if ((styleOf(window) & WS_SYSMENU) != 0) {
            auto icon = reinterpret_cast<IconHandle>(sendMessage(window, WM_GETICON, ICON_SMALL));
            if (!isIcon(icon)) {
                icon = reinterpret_cast<IconHandle>(sendMessage(window, WM_GETICON, ICON_BIG));
            }
            // The icon shrinks with a low bar and is centred in a high one: a bar of 22 gives a
            // side of 16 with 3 pixels above it.
            const int32_t side = std::min(16, bar.height());
            if (isIcon(icon) && drawIconEx(dc, bar.left + 3, bar.top + (bar.height() - side) / 2, icon, side,
                                           side, DI_NORMAL)) {
                // The title moves right only when an icon was really drawn, so a missing icon
                // leaves no gap.
                left = bar.left + 6 + side;
            }
        }
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, getSysColor(COLOR_HIGHLIGHTTEXT));
        Rect title{left, bar.top, bar.right, bar.bottom};
        drawText(dc, getWindowText(window), title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace

EditLines richEditLines(WindowHandle window, int32_t width, size_t caret) {
    EditLines out;
    // The lines are measured in a memory context, so this needs no painting in progress. If none
    // can be made, the result is an EditLines with its default values.
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    if (dc == nullptr) {
        return out;
    }
    {
        // The inner block fixes the order of clean-up: the old font is selected back, then `fonts`
        // deletes its own, and only then is the context deleted.
        RichFonts fonts(window, dc);
        const GdiObject old = selectObject(dc, fonts.fontFor(0));
        TextMetrics metrics;
        getTextMetrics(dc, metrics);
        // At least 1, so a line height of zero is not handed to the caller.
        out.lineHeight = std::max(1, metrics.height);
        const uint32_t style = styleOf(window);
        std::vector<size_t> starts;
        const std::vector<std::vector<Placed>> lines = richLines(
            richEditRuns(window), fonts, width, (style & ES_MULTILINE) != 0, richWraps(style), &starts);
        out.count = static_cast<int32_t>(lines.size());
        // The caret's line: the last that starts at or before it.
        for (size_t l = 0; l < starts.size(); ++l) {
            if (starts[l] <= caret) {
                out.caretLine = static_cast<int32_t>(l);
            }
        }
        selectObject(dc, old);
    }
    deleteDC(dc);
    return out;
}

bool eraseBackground(WindowHandle window, DeviceContextHandle dc) {
    // The result tells whether the background was painted; without a context nothing was.
    if (dc == nullptr) {
        return false;
    }
    const std::u16string kind = getClassName(window);
    // These kinds hold text or items on the window colour; the rest get the button face colour.
    const bool light = kind == u"Edit" || kind == RICHEDIT_CLASS || kind == u"ListBox" ||
                       kind == WC_TREEVIEW || kind == WC_LISTVIEW;
    fillSolidRect(dc, clientOf(window), getSysColor(light ? COLOR_WINDOW : COLOR_BTNFACE));
    return true;
}

void drawControlFace(WindowHandle window, DeviceContextHandle dc) {
    if (dc == nullptr) {
        return;
    }
    const std::u16string kind = getClassName(window);
    const Rect client = clientOf(window);
    const bool enabled = isWindowEnabled(window);
    const auto font = reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT));
    // Selected before any face is drawn, because the drawing functions measure and write with
    // whatever font the context holds. The font belongs to the control and is not deleted here.
    const GdiObject oldFont = selectObject(dc, font != nullptr ? font : getStockObject(DEFAULT_GUI_FONT));
    // The class name alone decides the face. A window of a class not listed here draws nothing,
    // and its font is still taken back out at the end.
    if (kind == u"Button") {
        drawButton(window, dc, client, enabled);
    } else if (kind == u"Static") {
        drawStatic(window, dc, client, enabled);
    } else if (kind == u"Edit") {
        drawEdit(window, dc, client, enabled);
    } else if (kind == RICHEDIT_CLASS) {
        drawRichEdit(window, dc, client, enabled);
    } else if (kind == u"ComboBox") {
        drawCombo(window, dc, client, enabled);
    } else if (kind == u"ListBox") {
        drawListBox(window, dc, client, enabled);
    } else if (kind == COMBOLBOX_CLASS) {
        drawDropList(window, dc, client);
    } else if (kind == UPDOWN_CLASS) {
        drawUpDown(dc, client, (styleOf(window) & UDS_HORZ) != 0, enabled);
    } else if (kind == PROGRESS_CLASS) {
        drawProgress(window, dc, client);
    } else if (kind == TRACKBAR_CLASS) {
        drawSlider(window, dc, client);
    } else if (kind == WC_TABCONTROL) {
        drawTabs(window, dc, client, enabled);
    } else if (kind == WC_TREEVIEW) {
        drawTree(window, dc, client, enabled);
    } else if (kind == WC_LISTVIEW) {
        drawList(window, dc, client, enabled);
    } else if (kind == WC_HEADER) {
        drawHeader(window, dc, client, enabled);
    }
    if (oldFont != nullptr) {
        selectObject(dc, oldFont);
    }
}

void printWindowTree(WindowHandle window, DeviceContextHandle dc, LParam flags) {
    // The visibility test covers only the window asked for; its children are tested one by one
    // further down.
    if (dc == nullptr || ((flags & PRF_CHECKVISIBLE) != 0 && !isWindowVisible(window))) {
        return;
    }
    Rect whole;
    getWindowRect(window, whole);
    Point client{0, 0};
    clientToScreen(window, client);
    // How far the client area lies inside the window: a window at (100, 100) whose client area
    // starts at (104, 126) gives (4, 26).
    const Point offset{client.x - whole.left, client.y - whole.top};
    const int level = saveDC(dc);
    // The origin on entry is where the window's top left corner belongs, and the places of the
    // client area and of the children are reckoned from it. This is how nested windows end up in
    // the right spot.
    const Point base = getViewportOrg(dc);
    // The frame is drawn while the origin is still at the window's corner. A window whose client
    // area starts at that corner has no frame to draw at the top or left, and is skipped.
    if ((flags & PRF_NONCLIENT) != 0 && (offset.x > 0 || offset.y > 0)) {
        drawFrame(window, dc, {0, 0, whole.width(), whole.height()}, offset);
    }
    setViewportOrg(dc, {base.x + offset.x, base.y + offset.y});
    const Rect inside = clientOf(window);
    // Holds for the client area and the children alike, so a child that reaches beyond its parent
    // is cut at the parent's edge.
    intersectClipRect(dc, inside);
    // The order is background, contents, children, because each one paints over the one before.
    if ((flags & PRF_ERASEBKGND) != 0) {
        sendMessage(window, WM_ERASEBKGND, reinterpret_cast<WParam>(dc));
    }
    if ((flags & PRF_CLIENT) != 0) {
        sendMessage(window, WM_PRINTCLIENT, reinterpret_cast<WParam>(dc), flags);
    }
    if ((flags & PRF_CHILDREN) != 0) {
        // From the bottom of the z-order up, so what lies on top is drawn last.
        std::vector<WindowHandle> children;
        // The chain runs from the topmost child down, so it is collected first and walked
        // backwards below.
        for (WindowHandle c = getWindow(window, GW_CHILD); c != nullptr; c = getWindow(c, GW_HWNDNEXT)) {
            children.push_back(c);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // The child's own style bit is tested, not isWindowVisible, which also asks whether
            // the parents are visible. So the children of a window that is itself hidden can still
            // be printed.
            if ((getWindowLongPtr(*it, GWL_STYLE) & WS_VISIBLE) == 0) {
                continue;
            }
            Rect place;
            getWindowRect(*it, place);
            const int childLevel = saveDC(dc);
            // With a base of (0, 0), an offset of (4, 26) and a client area at (104, 126) on the
            // screen, a child at (114, 136) gets its origin at (14, 36).
            setViewportOrg(
                dc, {base.x + offset.x + place.left - client.x, base.y + offset.y + place.top - client.y});
            intersectClipRect(dc, {0, 0, place.width(), place.height()});
            // The child receives the full message, so it prints its own children in turn through
            // the same flags. PRF_NONCLIENT is added so that its border appears even when only the
            // parent's client area was asked for.
            sendMessage(*it, WM_PRINT, reinterpret_cast<WParam>(dc), flags | PRF_NONCLIENT);
            // Undone for each child, since a clip can only be narrowed by intersecting: without
            // this the next sibling would be cut to this one's area as well.
            restoreDC(dc, childLevel);
        }
    }
    restoreDC(dc, level);
}

}  // namespace platform::ui::detail
