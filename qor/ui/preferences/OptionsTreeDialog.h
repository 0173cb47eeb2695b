#pragma once
// The preferences window: a tree of categories and, right of it, the page of
// the chosen category. Every page edits one working copy of the options;
// nothing reaches the process-wide record or the registry until OK, which
// makes the working copy current and stores it. Reset puts the built-in
// values into the working copy; Cancel drops it.

#include <array>
#include <cstdint>
#include <memory>

#include "mfcutil/widgets/TreeWidget.h"
#include "qor/Options.h"
#include "qor/ui/ToolTipDialog.h"

class OptionsPage;

class OptionsTreeDialog final : public ToolTipDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences";
    static constexpr int32_t TREE = 1304;
    static constexpr int32_t PLACEHOLDER = 1326;
    static constexpr int32_t RESET = 3;

    // The pages by their index, which their tree items carry.
    enum Page : uint32_t { USER_INTERFACE, MESSAGES, EXTERNAL, FILE_SYSTEM, NOTIFICATION, UPDATES, BETA };
    static constexpr uint32_t PAGE_COUNT = 7;

    explicit OptionsTreeDialog(platform::ui::CWnd* parent = nullptr);
    ~OptionsTreeDialog() override;

    bool OnInitDialog() override;
    // The caption, buttons and tree items in the current language (the
    // "Beta" item keeps its text), then every page's texts and values.
    void applyTexts() override;
    // Every page shows the working copy.
    void updatePages();

    OptionsPage& page(uint32_t index) { return *pages_.at(index); }
    uint32_t shownPage() const { return shown_; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    const Message* toolTipOf(int32_t controlId) const override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(bool show, uint32_t status);

private:
    void onReset();
    void onSelectionChanged(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    platform::ui::LResult onMove(platform::ui::WParam wParam, platform::ui::LParam lParam);
    // Every page onto the placeholder's rectangle.
    void layoutPages();

    Options::Values working_;
    std::array<std::unique_ptr<OptionsPage>, PAGE_COUNT> pages_;
    mfcutil::widgets::TreeWidget tree_;
    uint32_t shown_ = 0;

    DECLARE_MESSAGE_MAP()
};
