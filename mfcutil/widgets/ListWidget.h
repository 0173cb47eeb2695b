#pragma once
// The toolkit's report list: selection operations, cell hit-testing, lists of
// callback-text items, and editing any cell in place. An in-place edit tells
// the list's parent its result with LVN_ENDLABELEDITW (a null text: the edit
// was cancelled), so cell edits and label edits are handled alike.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mfcutil/widgets/EditWidget.h"
#include "platform/ui/controls/ListCtrl.h"

namespace mfcutil::widgets {

// Lives from editCell until its window is destroyed, when it deletes itself.
class InPlaceEdit : public EditWidget {
public:
    static constexpr int32_t kControlId = 27;

    InPlaceEdit(int32_t item, int32_t column, std::u16string initialText);

    bool PreTranslateMessage(platform::ui::Message& message) override;
    int32_t item() const { return item_; }
    int32_t column() const { return column_; }

protected:
    platform::ui::LResult WindowProc(uint32_t message, platform::ui::WParam wParam,
                                     platform::ui::LParam lParam) override;
    void PostNcDestroy() override;

private:
    void widenToText();
    void tellParent();

    int32_t item_;
    int32_t column_;
    std::u16string initialText_;
    bool cancelled_ = false;
};

class ListWidget : public platform::ui::CListCtrl {
    DECLARE_DYNAMIC(ListWidget)

public:
    // The edit over the cell, with the focus and its whole text selected; null
    // for a row that cannot be shown, a column beyond the last or one 4 pixels
    // wide or narrower.
    InPlaceEdit* editCell(int32_t item, int32_t column);
    std::u16string getCellText(int32_t item, int32_t column) const;
    // (item, column) under a client point; (-1, -1) for none.
    std::pair<int32_t, int32_t> hitTestCell(platform::ui::Point point) const;
    int32_t getSelectedItem() const;
    int32_t getFocusedItem() const;
    void getSelectedItems(std::vector<int32_t>& items) const;
    bool hasSelection() const;
    void selectAll();
    void invertSelection();
    void selectItem(int32_t index, bool exclusive);
    // n items whose texts the parent gives through LVN_GETDISPINFOW.
    void setItemCount(int32_t n);
    void redrawVisibleItems();

protected:
    platform::ui::LResult WindowProc(uint32_t message, platform::ui::WParam wParam,
                                     platform::ui::LParam lParam) override;

private:
    int32_t columnCount() const;
};

}  // namespace mfcutil::widgets
