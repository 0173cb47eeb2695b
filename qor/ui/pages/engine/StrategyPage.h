#pragma once
// The strategy page of the parameters sheet, run from its page table: the
// sheet holds one page per strategy, of the named class of that strategy
// (ContourPropertyPage, ...), each a StrategyPage over its own table, with
// the depth block of its base unless the table stands on the plain base. The
// page's own operations run the base's part first, then the table's.

#include <cstdint>
#include <optional>
#include <string>

#include "qor/ui/pages/engine/MillingPropertyPage.h"
#include "qor/ui/pages/engine/PageEngine.h"

class StrategyPage : public MillingPropertyPage {
public:
    explicit StrategyPage(const PageSpec& spec);

    PageClass getPageClass() const override { return engine_.spec().pageClass; }
    bool OnInitDialog() override;
    void updateControls() override;
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    PageEngine& engine() { return engine_; }
    const PageEngine& engine() const { return engine_; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    platform::ui::LResult onVerticalScroll(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool hasDepthBlock() const;

    DECLARE_MESSAGE_MAP()

private:
    PageEngine engine_;
};
