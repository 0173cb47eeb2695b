#pragma once
// A modal window showing a multi-line text, either for editing (Ok and
// Cancel) or for reading only (Close). The caller sets the fields before
// DoModal; after Ok the text field holds the edited text.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/EditWidget.h"

namespace panels {

class MemoDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.memo";
    static constexpr int32_t TEXT = 1415;

    explicit MemoDialog(platform::ui::CWnd* parent = nullptr);

    // Empty: the window is titled "Memo".
    std::u16string title;
    std::u16string text;
    bool readOnly = false;

    bool OnInitDialog() override;
    void applyTexts() override;
    // An empty tip for every control while the preferences want tooltips.
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnOK() override;
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    mfcutil::widgets::EditWidget edit_;
};

}  // namespace panels
