#pragma once
// The name, country code and further information of a locale, edited for the
// translation editor's Rename command. It changes no locale: the caller reads
// the three texts after Ok. Nothing of it is kept.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/EditWidget.h"

namespace panels {

class RenameLocaleDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.rename-locale";
    static constexpr int32_t NAME = 1061;
    static constexpr int32_t COUNTRY = 1064;
    static constexpr int32_t INFORMATION = 1363;

    explicit RenameLocaleDialog(platform::ui::CWnd* parent = nullptr);

    // Set before DoModal, read after Ok; they follow every keystroke.
    std::u16string name;
    std::u16string country;
    // Without carriage returns.
    std::u16string information;

    bool OnInitDialog() override;
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onNameChanged();
    void onCountryChanged();
    void onInformationChanged();
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    mfcutil::widgets::EditWidget name_;
    mfcutil::widgets::EditWidget country_;
    mfcutil::widgets::EditWidget information_;
    // Set while the dialog fills its fields itself.
    bool filling_ = false;
};

}  // namespace panels
