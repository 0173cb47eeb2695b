#pragma once
// A strategy page on a parameters sheet of its own, for tests that drive it
// as a person would: typing into a field and leaving it, clicking, choosing,
// spinning, right-clicking for the defaults menu, hovering for a tooltip; and
// read what the page shows and what the working set holds.
//
// StrategyPageTest gives each test what a sheet page test has
// (SheetPageTest), the default preferences and a record of what reaches the
// error reporter; PageHarness opens one sheet (modeless, in the mode asked
// for) over an operation of the host, on its strategy tab.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Unit.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/ErrorReports.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace mfcutil::widgets {
class EntityEditWidget;
}
class StrategyPage;

class StrategyPageTest : public SheetPageTest {
public:
    // The messages of what the error reporter was handed since the test began.
    static std::vector<std::u16string>& reported();

protected:
    void SetUp() override;
    void TearDown() override;

private:
    ErrorReporter previousReporter_ = nullptr;
};

// Stands in for a page class of the sheet while it lives (the pages a
// strategy page calls through the sheet), counting what reaches it.
class CountingPage final : public ParametersPropertyPage {
public:
    explicit CountingPage(PageClass pageClass) : ParametersPropertyPage(pageClass) {}
    void updateControls() override { ++refreshes; }
    void onToleranceChanged() override { ++toleranceNotices; }
    int refreshes = 0;
    int toleranceNotices = 0;
};

class CountingPageClass {
public:
    explicit CountingPageClass(PageClass pageClass);
    ~CountingPageClass();
    CountingPageClass(const CountingPageClass&) = delete;
    CountingPageClass& operator=(const CountingPageClass&) = delete;
    // The page the last sheet made; null before.
    const CountingPage* page() const { return page_.get(); }

private:
    PageClass pageClass_;
    PageFactory previous_;
    std::shared_ptr<CountingPage> page_;
};

// The first strategy whose sheet holds a page of the class.
Strategy::Type strategyShowing(PageClass pageClass);

class PageHarness {
public:
    static constexpr int32_t EDIT = ParametersPropertySheet::MODE_EDIT;
    static constexpr int32_t VIEW = ParametersPropertySheet::MODE_VIEW;
    static constexpr int32_t GENERATION = ParametersPropertySheet::MODE_GENERATION;

    static constexpr char16_t STRATEGY[] = u"strategy";
    static constexpr char16_t LINKING[] = u"surface";

    // The built-in defaults of the strategy in the unit, with a tool of
    // diameter 10 in the set's unit; the sheet opens on the section's tab.
    PageHarness(Strategy::Type strategy, Unit unit, int32_t mode = EDIT,
                std::u16string_view section = STRATEGY);
    // The caller's set, over an operation of its own in the host.
    PageHarness(const Parameters& set, int32_t mode = EDIT, std::u16string_view section = STRATEGY);
    // The sheet opens on the tab of the page class, which page() then is.
    PageHarness(Strategy::Type strategy, Unit unit, int32_t mode, PageClass shown);
    PageHarness(const Parameters& set, int32_t mode, PageClass shown);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    ParametersPropertySheet& sheet() { return *sheet_; }
    StrategyPage& page();
    // The page of the section the sheet opened on.
    ParametersPropertyPage& shownPage();
    Parameters& set() { return sheet_->getWorkingSet(); }
    uint32_t operationId() const { return operation_; }

    bool flag(ParameterID id) { return set().get<bool>(id); }
    int32_t integer(ParameterID id) { return set().get<int>(id); }
    double real(ParameterID id) { return set().get<double>(id); }

    // The field takes the focus and its text is replaced.
    bool type(int32_t id, std::u16string_view text);
    // The focus moves on from the field, as Tab does.
    bool leave(int32_t id);
    bool enter(int32_t id, std::u16string_view text) { return type(id, text) && leave(id); }
    bool focus(int32_t id);
    bool click(int32_t id);
    bool choose(int32_t id, int32_t index);
    bool spinUp(int32_t spin);
    bool spinDown(int32_t spin);
    std::optional<std::u16string> toolTip(int32_t id);
    // A right click on the page's background; the script answers the menu
    // item on the path ("&Reset/A&ll to built-in"), nothing when empty. The
    // menu as it was shown.
    std::vector<platform::ui::MenuItemView> rightClick(const std::u16string& path = {});
    // The sheet refreshes its strategy pages.
    void refresh();
    // The sheet refreshes its linking pages, as after a change of tool.
    void refreshLinkingPages();
    void setToolDiameter(double diameter) { set().tool.diameter = diameter; }

    std::u16string text(int32_t id) const;
    bool enabled(int32_t id) const;
    bool visible(int32_t id) const;
    bool readOnly(int32_t id) const;
    bool checked(int32_t id) const;
    int32_t selection(int32_t id) const;
    std::vector<std::u16string> items(int32_t id) const;
    int32_t bitmap(int32_t picture);
    // The expression field of the id (its pick target and reset value).
    const mfcutil::widgets::EntityEditWidget& field(int32_t id) const;

private:
    void open(const Parameters& set, int32_t mode);

    std::u16string section_;
    std::optional<PageClass> shown_;
    uint32_t operation_ = 0;
    std::unique_ptr<ParametersPropertySheet> sheet_;
    platform::ui::UiDriver driver_;
};

// A field's pick target and the value its reset gives in inches and millimetres.
struct FieldTargetCase {
    int32_t field;
    int32_t target;
    double inches, millimetres;
};

// Checks each field's pick target and reset value on the strategy's page, in both units.
void expectFieldTargetsAndResets(Strategy::Type strategy, std::span<const FieldTargetCase> cases);
