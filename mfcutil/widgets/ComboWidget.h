#pragma once
// Combo boxes: ComboWidget with its texts and a drop-down list as wide as its
// widest entry, and SortedIntComboWidget, a list of whole-number values shown
// in the current locale's order of their texts.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class ComboWidget : public platform::ui::CComboBox {
public:
    std::u16string getText() const;
    void setText(std::u16string_view text);
    std::u16string getItemText(int32_t index) const;
    // The drop-down list's width: the widest entry plus a scroll bar, plus the width of "0".
    void fitDroppedWidth();
    // Hover look: a sunken client edge while the mouse is over the combo.
    void hoverMove();
    void hoverLeave();
    // A grey frame, or the sunken edge while hovered and enabled.
    void drawBorder();

    bool hover = false;
};

class SortedIntComboWidget : public ComboWidget {
public:
    using Item = std::pair<int32_t, std::u16string>;

    // Replaces the entries (sorted by text, ignoring case, unless keepOrder;
    // equal texts keep their order) and selects the same position as before.
    void setItems(const std::vector<Item>& items);
    void setItems(const std::map<int32_t, std::u16string>& items);
    // 0 when nothing is selected or the selection carries no value.
    int32_t getSelectedValue() const;
    // Nothing when no entry carries the value.
    void selectValue(int32_t value);
    // -1 when no entry carries the value.
    int32_t indexOfValue(int32_t value) const;

    bool keepOrder = false;

private:
    std::map<int32_t, int32_t> valueByIndex_;
    std::map<int32_t, int32_t> indexByValue_;
};

}  // namespace mfcutil::widgets
