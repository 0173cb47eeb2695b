/*
 * Checks a live window for two drawing faults: texts too large for their controls and pictures
 * that show nothing. overflowingTexts walks the child windows and has TextFitChecker measure each
 * one's text with the control's own font. blankPictures gathers the picture controls, prints the
 * whole window once into a memory bitmap and looks at the pixels where each picture stands. Both
 * pass over a hidden control with everything inside it, and both return one message per fault, so
 * an empty list means none was found. Captions, list items and pictures must be set before the
 * call, since the controls are asked for their present content.
 */
#include "platform/ui/dialogs/DrawnCheck.h"

#include <algorithm>
#include <functional>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

namespace {

// The room the faces (ControlFaces.cpp) leave for text beside the check
// box or radio mark, inside a push button's frame, beside a combo box's
// button and inside a list box's frame.
constexpr int32_t kMarkRoom = 17;
constexpr int32_t kButtonMargin = 4;
// 23 in all: a combo box with a client width of 100 has 77 pixels for its text.
constexpr int32_t kComboRoom = 3 + 2 + 17 + 1;
constexpr int32_t kListRoom = 2 + 2;
// The width a group box's caption cannot use, 10 pixels in all.
constexpr int32_t kGroupRoom = 8 + 2;

// For messages only: each UTF-16 unit outside ASCII becomes one "?", so a surrogate pair shows as
// two.
std::string asciiOf(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

uint32_t controlStyle(WindowHandle window) {
    return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
}

std::u16string listItemText(WindowHandle window, uint32_t lengthMessage, uint32_t textMessage, int32_t i) {
    // One unit more than the reported length, for the closing zero. An error answer of -1 is
    // raised to 0, so the buffer always has room for at least that zero.
    std::u16string item(static_cast<size_t>(std::max<LResult>(
                            0, sendMessage(window, lengthMessage, static_cast<WParam>(i)))) +
                            1,
                        u'\0');
    sendMessage(window, textMessage, static_cast<WParam>(i), reinterpret_cast<LParam>(item.data()));
    // Cuts at the first zero, which drops the spare unit and anything beyond the text really
    // written.
    item.resize(std::char_traits<char16_t>::length(item.c_str()));
    return item;
}

class TextFitChecker {
public:
    std::vector<std::string> faults;

    // Chooses room and format by window class and style, then leaves the verdict to fits().
    // Classes without a branch, such as Edit, are not measured.
    void check(WindowHandle control) {
        const std::u16string kind = getClassName(control);
        Rect client;
        getClientRect(control, client);
        const uint32_t style = controlStyle(control);
        const auto font = reinterpret_cast<GdiObject>(sendMessage(control, WM_GETFONT));
        if (kind == u"Static") {
            const uint32_t type = style & 0x1F;
            if (type > SS_RIGHT && type != 0xB && type != 0xC) {
                return;  // pictures, frames and lines
            }
            // These two types are measured as a single line; the rest wrap at the control's width,
            // so a long text shows up as too much height.
            const bool oneLine = type == 0xB || type == 0xC;
            const uint32_t prefix = (style & 0x80) != 0 ? DT_NOPREFIX : 0;
            fits(control, getWindowText(control), font, client.width(), client.height(),
                 (oneLine ? DT_SINGLELINE : DT_WORDBREAK) | prefix);
        } else if (kind == u"Button") {
            const uint32_t type = style & BS_TYPEMASK;
            const std::u16string caption = getWindowText(control);
            const uint32_t lines = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
            switch (type) {
                case BS_GROUPBOX:
                    // Height 0 leaves only the width to be tested.
                    fits(control, caption, font, client.width() - kGroupRoom, 0, DT_SINGLELINE);
                    break;
                case BS_CHECKBOX:
                case BS_AUTOCHECKBOX:
                case BS_3STATE:
                case BS_AUTO3STATE:
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    // One sized for its mark alone shows its label elsewhere.
                    if (client.width() > kMarkRoom) {
                        fits(control, caption, font, client.width() - kMarkRoom, client.height(), lines);
                    }
                    break;
                case BS_PUSHBUTTON:
                case BS_DEFPUSHBUTTON:
                    fits(control, caption, font, client.width() - kButtonMargin, client.height(), lines);
                    break;
                default:
                    break;
            }
        } else if (kind == u"ComboBox") {
            // Its items show whole in its list, which may be set wider than the box.
            const auto dropped = static_cast<int32_t>(sendMessage(control, CB_GETDROPPEDWIDTH));
            // The wider of box and list counts. With a client width of 100 and a list of 150, that
            // is max(77, 146) = 146 pixels.
            const int32_t room = std::max(client.width() - kComboRoom, dropped - kListRoom);
            const auto count = static_cast<int32_t>(sendMessage(control, CB_GETCOUNT));
            for (int32_t i = 0; i < count; ++i) {
                // DT_NOPREFIX because an "&" in an item is an ordinary character, not a mnemonic
                // mark.
                fits(control, listItemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, i), font, room, 0,
                     DT_SINGLELINE | DT_NOPREFIX);
            }
        } else if (kind == u"ListBox") {
            const auto count = static_cast<int32_t>(sendMessage(control, LB_GETCOUNT));
            for (int32_t i = 0; i < count; ++i) {
                fits(control, listItemText(control, LB_GETTEXTLEN, LB_GETTEXT, i), font,
                     client.width() - kListRoom, 0, DT_SINGLELINE | DT_NOPREFIX);
            }
        }
    }

private:
    // Fault when the text needs more than `width` (and `height`, unless 0).
    void fits(WindowHandle control, const std::u16string& text, GdiObject font, int32_t width, int32_t height,
              uint32_t format) {
        if (text.empty()) {
            return;
        }
        // The room may be zero or negative in a narrow control, so measuring uses at least 1. The
        // comparison below keeps the real width, so such a text is still reported.
        const Size needed = detail::textBlock(font, text, std::max(1, width), format);
        if (needed.cx <= width && (height <= 0 || needed.cy <= height)) {
            return;
        }
        const auto id = static_cast<int32_t>(getWindowLongPtr(control, GWLP_ID));
        // An id held as 0xFFFF is shown as -1, the way templates write it for labels.
        faults.push_back(asciiOf(getClassName(control)) + " " + std::to_string(id == 0xFFFF ? -1 : id) +
                         " \"" + asciiOf(text) + "\" needs " + std::to_string(needed.cx) + "x" +
                         std::to_string(needed.cy) + " px, has " + std::to_string(width) + "x" +
                         (height > 0 ? std::to_string(height) : std::string("any")));
    }
};

void walkShownControls(WindowHandle window, TextFitChecker& checker) {
    for (WindowHandle child = getWindow(window, GW_CHILD); child != nullptr;
         child = getWindow(child, GW_HWNDNEXT)) {
        // Looks at the child's own style bit, not at whether it is on screen, so the controls of a
        // dialog that is still hidden are checked too.
        if ((controlStyle(child) & WS_VISIBLE) == 0) {
            continue;
        }
        checker.check(child);
        walkShownControls(child, checker);
    }
}

}  // namespace

std::vector<std::string> blankPictures(WindowHandle window,
                                       const std::vector<std::u16string>& previewClasses) {
    std::vector<WindowHandle> pictures;
    // A std::function because the lambda calls itself for nested children.
    const std::function<void(WindowHandle)> collect = [&](WindowHandle parent) {
        for (WindowHandle child = getWindow(parent, GW_CHILD); child != nullptr;
             child = getWindow(child, GW_HWNDNEXT)) {
            if ((controlStyle(child) & WS_VISIBLE) == 0) {
                continue;
            }
            const std::u16string kind = getClassName(child);
            const uint32_t type = controlStyle(child) & 0x1F;
            if ((kind == u"Static" && (type == SS_BITMAP || type == SS_ICON)) ||
                std::find(previewClasses.begin(), previewClasses.end(), kind) != previewClasses.end()) {
                pictures.push_back(child);
            }
            collect(child);
        }
    };
    collect(window);
    std::vector<std::string> faults;
    // Leaves before any drawing object is made, so there is nothing to release.
    if (pictures.empty()) {
        return faults;
    }
    Rect whole;
    getWindowRect(window, whole);
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createCompatibleBitmap(dc, whole.width(), whole.height());
    const GdiObject old = selectObject(dc, bitmap);
    // The print includes the frame, so the bitmap's origin is the window's top left corner. The
    // children must be printed too, as the pictures are among them.
    sendMessage(window, WM_PRINT, reinterpret_cast<WParam>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    for (WindowHandle picture : pictures) {
        const auto id = static_cast<int32_t>(getWindowLongPtr(picture, GWLP_ID));
        const uint32_t type = controlStyle(picture) & 0x1F;
        // A Static without an icon or bitmap gets a message of its own, and its pixels are not
        // looked at.
        if (getClassName(picture) == u"Static" &&
            sendMessage(picture, type == SS_ICON ? STM_GETICON : STM_GETIMAGE,
                        type == SS_ICON ? 0 : IMAGE_BITMAP) == 0) {
            faults.push_back("Static " + std::to_string(id) + " holds no picture");
            continue;
        }
        Rect place;
        getWindowRect(picture, place);
        // Both rectangles are in screen coordinates, so the window's corner is taken off: with the
        // window at (200, 100), a picture at (215, 140) starts at pixel (15, 40).
        const uint32_t first = getPixel(dc, place.left - whole.left, place.top - whole.top);
        bool plain = true;
        // Every pixel is compared with the top left one, and both loops stop at the first that
        // differs. An empty rectangle has nothing to compare, stays plain and is reported.
        for (int32_t y = place.top; plain && y < place.bottom; ++y) {
            for (int32_t x = place.left; plain && x < place.right; ++x) {
                plain = getPixel(dc, x - whole.left, y - whole.top) == first;
            }
        }
        if (plain) {
            faults.push_back(asciiOf(getClassName(picture)) + " " + std::to_string(id) +
                             " shows one colour only");
        }
    }
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    selectObject(dc, old);
    deleteObject(bitmap);
    deleteDC(dc);
    return faults;
}

std::vector<std::string> overflowingTexts(WindowHandle window) {
    TextFitChecker checker;
    walkShownControls(window, checker);
    return checker.faults;
}

}  // namespace platform::ui
