#pragma once
// Splitters of the toolkit: SplitterWidget hides one column of panes and
// shows it again; DialogSplitterWidget holds dialogs as panes, so an ordinary
// dialog can split itself: the active pane is the one with the keyboard
// focus, and commands and notifications its panes leave unhandled go on to
// the splitter's parent.

#include <cstdint>

#include "platform/ui/controls/SplitterWnd.h"

namespace mfcutil::widgets {

class SplitterWidget : public platform::ui::CSplitterWnd {
    DECLARE_DYNAMIC(SplitterWidget)

public:
    // Nothing when the column is already hidden; another hidden column is
    // shown first. The panes keep existing under identifiers past the
    // splitter's pane range. A missing pane throws NullPointerException.
    void hideColumn(int32_t column);
    // Back in its place with its former width as ideal size.
    void showColumn();
    int32_t hiddenColumn() const { return hiddenColumn_; }

private:
    int32_t hiddenColumn_ = -1;
};

class DialogSplitterWidget : public SplitterWidget {
    DECLARE_DYNAMIC(DialogSplitterWidget)

public:
    platform::ui::CWnd* GetActivePane(int32_t* row = nullptr, int32_t* column = nullptr) override;
    void SetActivePane(int32_t row, int32_t column, platform::ui::CWnd* pane = nullptr) override;

protected:
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    bool OnNotify(platform::ui::WParam wParam, platform::ui::LParam lParam,
                  platform::ui::LResult* result) override;
};

}  // namespace mfcutil::widgets
