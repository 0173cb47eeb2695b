#pragma once
// A person at the keyboard and mouse, for tests: actions on the controls of
// a window (a dialog, a property sheet with its pages) named by their ids,
// each followed by pumping the calling thread's messages, and what the
// controls show. Clicks and keys go through the thread's input, so the
// pre-translation of dialogs and sheets sees them as it sees a person's.
// Actions answer false when the control is missing, hidden, disabled or of
// another kind; a mouse action also when another window (a sibling over the
// control, a dropped list holding the mouse) would take it: nothing is
// pressed then, and receivedBy() names that window. The clock does not move
// between actions unless the test moves it (advance).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

using TreeItemHandle = struct TreeItemTag*;

class UiDriver {
public:
    explicit UiDriver(WindowHandle root = nullptr) : root_(root) {}
    void attach(WindowHandle root) { root_ = root; }
    WindowHandle root() const { return root_; }
    // The first control of the id under the root, depth first (so the
    // controls of a sheet's pages count); null when none.
    WindowHandle control(int32_t id) const;

    // Typing and leaving a field.
    bool setText(int32_t id, std::u16string_view text);
    bool type(int32_t id, std::u16string_view text);
    // The focus goes to the field and on to the next tab stop, as Tab does.
    bool leave(int32_t id);
    // The mouse.
    bool click(int32_t id);
    // A click at a point of the control (client coordinates): on its scroll bar, say.
    bool clickAt(int32_t id, Point client);
    // The wheel turned over the control by `delta` (120 a notch, negative
    // towards the person); the control takes the focus first, as the wheel
    // goes to the focus.
    bool wheel(int32_t id, int16_t delta);
    // The window the last mouse action went to, or would have gone to when
    // it failed for that; null when it found no control to aim at.
    WindowHandle receivedBy() const { return received_; }
    bool rightClick(int32_t id);
    bool doubleClick(int32_t id);
    // A check box or radio button clicked until it shows the state.
    bool check(int32_t id, bool on);
    // An entry of a combo or list box, by index or by its text.
    bool select(int32_t id, int32_t index);
    bool select(int32_t id, std::u16string_view text);
    bool spinUp(int32_t id);
    bool spinDown(int32_t id);
    // A tab of the first tab control under the root, chosen as a program
    // does (selectTab) or clicked with the mouse (clickTab), which takes the
    // focus first; a tab scrolled out of the row is first brought in with
    // clicks on the row's arrows.
    bool selectTab(int32_t index);
    bool clickTab(int32_t index);
    // Keys to the focus window.
    void key(uint8_t virtualKey, uint32_t modifiers = 0);
    void alt(char16_t letter);
    // The tooltip text a hover over the control shows, or over a tab of the
    // first tab control under the root.
    std::optional<std::u16string> hover(int32_t id);
    std::optional<std::u16string> hoverTab(int32_t index);
    // Trees: a click on an item's label (MK_SHIFT, MK_CONTROL), a key, a label
    // edit ended with Enter (or Escape when `accept` is false), and a drag
    // from one item to another.
    bool treeClick(int32_t id, TreeItemHandle item, uint32_t keys = 0);
    bool treeKey(int32_t id, uint8_t virtualKey, uint32_t modifiers = 0);
    bool editLabel(int32_t id, TreeItemHandle item, std::u16string_view text, bool accept = true);
    bool drag(int32_t id, TreeItemHandle from, TreeItemHandle to);
    // Lists: a click on an item, a double click, a key.
    bool listSelect(int32_t id, int32_t index, uint32_t keys = 0);
    bool listDoubleClick(int32_t id, int32_t index);
    bool listKey(int32_t id, uint8_t virtualKey, uint32_t modifiers = 0);
    // Time and the queue.
    void advance(uint32_t milliseconds);
    void pump();

    // What the controls show.
    std::u16string text(int32_t id) const;
    bool enabled(int32_t id) const;
    bool visible(int32_t id) const;
    bool readOnly(int32_t id) const;
    bool checked(int32_t id) const;
    // A combo or list box's entries and its selection (-1 for none).
    std::vector<std::u16string> items(int32_t id) const;
    int32_t selection(int32_t id) const;
    std::vector<std::u16string> tabTitles() const;
    // The shown, enabled controls under the root that a click at their centre
    // (a tab control's: its current tab's) would not reach because another
    // window lies there, each named with the window that would take the click
    // ("1015 Edit under 1368 ComboBox"); labels and group boxes, which let the
    // mouse through, are not asked.
    std::vector<std::u16string> unreachableControls() const;
    // The root as it shows now, drawn into a PNG file: an empty text, or the reason.
    std::string savePicture(const std::string& path) const;
    // The root and its controls as indented lines ("1001 Edit \"text\" disabled"),
    // for reading when a test fails, not for comparing.
    std::u16string dump() const;

private:
    WindowHandle firstTabControl() const;
    bool mouseOn(WindowHandle window, Point client, uint32_t down, uint32_t up, uint32_t keys, bool twice);
    WindowHandle root_;
    WindowHandle received_ = nullptr;
};

}  // namespace platform::ui
