#include "qor/ui/pages/engine/StrategyPage.h"

#include "base/Exception.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "qor/ErrorReports.h"

namespace ui = platform::ui;

BEGIN_MESSAGE_MAP(StrategyPage, MillingPropertyPage)
ON_MESSAGE(platform::ui::WM_VSCROLL, &StrategyPage::onVerticalScroll)
END_MESSAGE_MAP()

StrategyPage::StrategyPage(const PageSpec& spec)
    : MillingPropertyPage(spec.templateName), engine_(*this, spec) {}

bool StrategyPage::hasDepthBlock() const { return engine_.spec().base == PageBase::MILLING; }

// A page on the plain base passes the milling base by: its template has no
// depth block, and the block's label ids may be texts of its own.
void StrategyPage::DoDataExchange(ui::CDataExchange* exchange) {
    if (hasDepthBlock()) {
        MillingPropertyPage::DoDataExchange(exchange);
    } else {
        ParametersPropertyPage::DoDataExchange(exchange);
    }
    engine_.exchange(exchange);
}

bool StrategyPage::OnInitDialog() {
    if (hasDepthBlock()) {
        MillingPropertyPage::OnInitDialog();
    } else {
        ParametersPropertyPage::OnInitDialog();
        if (!hasSheet()) {
            throw NullPointerException();
        }
    }
    engine_.initialize();
    return true;
}

void StrategyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    try {
        if (hasDepthBlock()) {
            MillingPropertyPage::updateControls();
        }
    } catch (...) {
        // The depth block of a damaged set is reported; the page's own controls still show.
        reportCurrentException(CatchLocation{u"qor/ui/pages/StrategyPage", static_cast<uint32_t>(__LINE__)});
    }
    engine_.updateControls();
}

void StrategyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (hasDepthBlock()) {
        MillingPropertyPage::localize();
    }
    engine_.localize();
}

std::optional<std::u16string> StrategyPage::getToolTipText(int32_t controlId) {
    if (hasDepthBlock()) {
        if (std::optional<std::u16string> text = MillingPropertyPage::getToolTipText(controlId)) {
            return text;
        }
    }
    return engine_.getToolTipText(controlId);
}

// The fields' focus changes, the check boxes' clicks and the combos' choices
// of the table; what the base and the controls themselves keep goes first.
bool StrategyPage::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    if (MillingPropertyPage::OnCommand(wParam, lParam)) {
        return true;
    }
    return engine_.command(static_cast<int32_t>(ui::loWord(wParam)), ui::hiWord(wParam));
}

ui::LResult StrategyPage::onVerticalScroll(ui::WParam wParam, ui::LParam lParam) {
    if (ui::loWord(wParam) == ui::SB_ENDSCROLL && lParam != 0) {
        engine_.spinStepped(reinterpret_cast<ui::WindowHandle>(lParam));
    }
    return 0;
}
