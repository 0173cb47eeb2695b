#pragma once
// The question asked when an edited tool is shared by other operations:
// update every operation that uses it, create a new tool for this operation
// only, or drop the change. It decides nothing; DoModal answers the button.
// It keeps its placement under "ui\update tool dialog"; its texts follow the
// locale while it is open.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"

class UpdateToolDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.update.tool";
    static constexpr intptr_t UPDATE = 1431;
    static constexpr intptr_t CREATE = 3;
    static constexpr intptr_t CANCEL = 2;
    static constexpr int32_t QUESTION = 1430;

    explicit UpdateToolDialog(platform::ui::CWnd* parent = nullptr);

    bool OnInitDialog() override;
    // The texts in the current language; nothing while there is no window.
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

protected:
    void OnCancel() override;
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

private:
    void onUpdate() { EndDialog(UPDATE); }
    void onCreate() { EndDialog(CREATE); }

    DECLARE_MESSAGE_MAP()
};
