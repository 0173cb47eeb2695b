#pragma once
// The about box: the product with its version and build time, the copyright
// and trademark lines, links to the homepage and to the support address, and
// a small tree about this computer and the installed add-in. Modal; keeps no
// placement. Its texts follow the locale while it is open.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/StaticWidgets.h"
#include "mfcutil/widgets/TreeWidget.h"
#include "platform/ui/gdi/GdiObjects.h"

class DateTime;

namespace panels {

class AboutDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qorhook.dialog.about";
    static constexpr int32_t TRADEMARKS = 4006;
    static constexpr int32_t PRODUCT = 4007;
    static constexpr int32_t VERSION = 4008;
    static constexpr int32_t HOMEPAGE = 4009;
    static constexpr int32_t EMAIL = 4010;
    static constexpr int32_t INFORMATION = 4011;
    static constexpr int32_t COPYRIGHT = 4013;

    explicit AboutDialog(platform::ui::CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void applyTexts() override;
    // The tip of the links and the tree while the preferences want tooltips.
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

    // When the add-in was built (universal time; the same on every machine).
    static DateTime getBuildTime();

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    platform::ui::CFont productFont_;
    mfcutil::widgets::StaticWidget product_;
    mfcutil::widgets::EditWidget version_;
    mfcutil::widgets::StaticLink homepage_;
    mfcutil::widgets::StaticLink email_;
    mfcutil::widgets::TreeWidget information_;
};

}  // namespace panels
