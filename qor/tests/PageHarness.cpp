/*
 * Builds a parameters sheet for one strategy, drives its controls through a UiDriver and reads
 * back what the page shows. Each PageHarness constructor settles the section and, if given, the
 * page class, then hands over to open(), which makes the sheet before it attaches the driver,
 * because page() searches that sheet. Actions pump the message queue or leave that to the driver,
 * so a later read sees the settled state. The fixture swaps in an error reporter that writes to
 * one static list, and puts the old one back afterwards. CountingPageClass does the same with a
 * page factory.
 */
#include "qor/tests/PageHarness.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/Options.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace ui = platform::ui;

namespace {

// Handed over as a plain function with no fixture to refer to, so it reaches the list through the
// static reported(). Only the message is kept.
void recordReport(const Exception*, const std::u16string& message, const std::u16string&,
                  const CatchLocation&) {
    StrategyPageTest::reported().push_back(message);
}

}  // namespace

// The list lives as long as the process and is shared by all tests of the fixture, which is why
// SetUp() has to empty it.
std::vector<std::u16string>& StrategyPageTest::reported() {
    static std::vector<std::u16string> messages;
    return messages;
}

void StrategyPageTest::SetUp() {
    SheetPageTest::SetUp();
    reported().clear();
    // The call returns the reporter it replaces; TearDown() needs it to undo the swap.
    previousReporter_ = setErrorReporter(&recordReport);
    Options::options().set(Options::Values{});
}

// Undoes SetUp() in reverse order. The old reporter is back before the base class tears down, so a
// report made during that step no longer lands in reported().
void StrategyPageTest::TearDown() {
    Options::options().set(Options::Values{});
    setErrorReporter(previousReporter_);
    SheetPageTest::TearDown();
}

// The factory captures this, so the object must outlive its registration. Every page it makes
// replaces page_ and starts with counts of zero. Two objects for the same page class must be
// destroyed in reverse order, or the later destructor would register a factory whose owner is
// gone.
CountingPageClass::CountingPageClass(PageClass pageClass) : pageClass_(pageClass) {
    previous_ = registerPageFactory(pageClass, [this](ParametersPropertySheet&) {
        page_ = std::make_shared<CountingPage>(pageClass_);
        return page_;
    });
}

CountingPageClass::~CountingPageClass() { registerPageFactory(pageClass_, previous_); }

// Tries the strategy numbers from 0 up to but not including NONE, with the pages chosen for edit
// mode, so the lowest matching number wins. A class that edit mode shows for no strategy ends in
// the throw.
Strategy::Type strategyShowing(PageClass pageClass) {
    for (int32_t number = 0; number < Strategy::NONE; ++number) {
        const auto strategy = static_cast<Strategy::Type>(number);
        for (const PageClass shown : choosePages(strategy, ParametersPropertySheet::MODE_EDIT)) {
            if (shown == pageClass) {
                return strategy;
            }
        }
    }
    throw std::logic_error("no strategy shows the page class");
}

PageHarness::PageHarness(Strategy::Type strategy, Unit unit, int32_t mode, std::u16string_view section)
    : section_(section) {
    Parameters set(strategy, unit);
    set.tool.diameter = 10;
    open(set, mode);
}

// The section comes from the page class, so the tab opened and the page looked up agree. Setting
// shown_ also narrows the driver to a single page in open().
PageHarness::PageHarness(Strategy::Type strategy, Unit unit, int32_t mode, PageClass shown)
    : section_(getSectionKey(getPageClassInfo(shown).section)), shown_(shown) {
    Parameters set(strategy, unit);
    set.tool.diameter = 10;
    open(set, mode);
}

// The caller's set is used as it is: unlike the constructors that take a strategy, this one
// assigns no tool diameter.
PageHarness::PageHarness(const Parameters& set, int32_t mode, std::u16string_view section)
    : section_(section) {
    open(set, mode);
}

PageHarness::PageHarness(const Parameters& set, int32_t mode, PageClass shown)
    : section_(getSectionKey(getPageClassInfo(shown).section)), shown_(shown) {
    open(set, mode);
}

// Does nothing if no sheet was made or a test has already closed its window. Otherwise the window
// is destroyed here, while sheet_ and driver_ still exist.
PageHarness::~PageHarness() {
    if (sheet_ == nullptr || !sheet_->hasWindow()) {
        return;
    }
    // A field left with a bad entry would report it again as the sheet goes.
    if (const ui::WindowHandle focused = ui::getFocus();
        focused != nullptr && ui::isChild(sheet_->m_hWnd, focused)) {
        // A plain number replaces whatever was typed before the focus is dropped, so the field has
        // a usable entry when it loses the focus.
        ui::setWindowText(focused, u"1");
        ui::setFocus(nullptr);
    }
    sheet_->DestroyWindow();
}

// The unit is read from the set itself, so the two cannot disagree. If no sheet comes back, the
// operation id is 0 and the driver stays unattached.
void PageHarness::open(const Parameters& set, int32_t mode) {
    sheet_ = SheetPageTest::openSheet(set, set.get<Unit>(ParameterID::UNIT), mode, section_);
    operation_ = sheet_ != nullptr ? sheet_->getOperationId() : 0;
    if (sheet_ != nullptr) {
        // Pages of one sheet may share control ids: the driver stays on the page shown.
        driver_.attach(shown_ ? page().m_hWnd : sheet_->m_hWnd);
        driver_.pump();
    }
}

StrategyPage& PageHarness::page() {
    StrategyPage* page = shown_ ? dynamic_cast<StrategyPage*>(sheet_->getPage(*shown_)) : nullptr;
    // Else the engine's page of the tab the sheet opened on, else any; the
    // strategy's own page before the rest-material page, which runs on the
    // same engine.
    for (const bool anySection : {false, true}) {
        for (const bool rest : {false, true}) {
            // The test for null sits in the innermost loop, so the first hit ends the search and
            // the outer loops run out idle. The passes go: own section without rest classes, own
            // section with them, then the same two over all sections.
            for (size_t n = 0; page == nullptr && n < PAGE_CLASS_COUNT; ++n) {
                const auto pageClass = static_cast<PageClass>(n);
                const bool restClass =
                    pageClass == PageClass::REST_MATERIAL || pageClass == PageClass::FINISHING_REST_MATERIAL;
                if (restClass == rest &&
                    (anySection || getSectionKey(getPageClassInfo(pageClass).section) == section_)) {
                    page = dynamic_cast<StrategyPage*>(sheet_->getPage(pageClass));
                }
            }
        }
    }
    if (page == nullptr) {
        throw std::logic_error("the sheet holds no strategy page");
    }
    return *page;
}

// Takes the first page in PageClass order that belongs to the section, whatever its type. Unlike
// page(), it does not fall back to other sections.
ParametersPropertyPage& PageHarness::shownPage() {
    for (size_t n = 0; n < PAGE_CLASS_COUNT; ++n) {
        const auto pageClass = static_cast<PageClass>(n);
        ParametersPropertyPage* page = sheet_->getPage(pageClass);
        if (page != nullptr && getSectionKey(getPageClassInfo(pageClass).section) == section_) {
            return *page;
        }
    }
    throw std::logic_error("the sheet holds no page of the section");
}

bool PageHarness::focus(int32_t id) {
    const ui::WindowHandle control = driver_.control(id);
    if (control == nullptr || !ui::isWindowEnabled(control)) {
        return false;
    }
    ui::setFocus(control);
    driver_.pump();
    // Handlers that run during the pump may move the focus elsewhere, so success is judged by
    // where it ends up.
    return ui::getFocus() == control;
}

bool PageHarness::type(int32_t id, std::u16string_view text) {
    if (!focus(id)) {
        return false;
    }
    // The field keeps the focus, so the entry is still in progress; enter() adds the leave() that
    // finishes it.
    ui::setWindowText(driver_.control(id), text);
    driver_.pump();
    return true;
}

bool PageHarness::leave(int32_t id) { return driver_.leave(id); }

bool PageHarness::click(int32_t id) { return driver_.click(id); }

bool PageHarness::choose(int32_t id, int32_t index) { return driver_.select(id, index); }

bool PageHarness::spinUp(int32_t spin) { return driver_.spinUp(spin); }

bool PageHarness::spinDown(int32_t spin) { return driver_.spinDown(spin); }

std::optional<std::u16string> PageHarness::toolTip(int32_t id) { return driver_.hover(id); }

std::vector<ui::MenuItemView> PageHarness::rightClick(const std::u16string& path) {
    // The script has to be ready before the click is sent, because sendMessage returns only after
    // the page has handled it, menu included.
    ui::InteractionScript script;
    if (path.empty()) {
        script.answer(0);
    } else {
        script.chooseMenu(path);
    }
    ui::sendMessage(shownPage().m_hWnd, ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::makeLParam(2, 2));
    driver_.pump();
    return ui::lastTrackedMenu();
}

void PageHarness::refresh() {
    sheet_->updateStrategyPages();
    driver_.pump();
}

void PageHarness::refreshLinkingPages() {
    sheet_->updateLinkingPages();
    driver_.pump();
}

std::u16string PageHarness::text(int32_t id) const { return driver_.text(id); }

bool PageHarness::enabled(int32_t id) const { return driver_.enabled(id); }

bool PageHarness::visible(int32_t id) const { return driver_.visible(id); }

bool PageHarness::readOnly(int32_t id) const { return driver_.readOnly(id); }

bool PageHarness::checked(int32_t id) const { return driver_.checked(id); }

int32_t PageHarness::selection(int32_t id) const { return driver_.selection(id); }

std::vector<std::u16string> PageHarness::items(int32_t id) const { return driver_.items(id); }

// Asks the engine, not the driver, so it needs a sheet on which page() finds a strategy page.
int32_t PageHarness::bitmap(int32_t picture) { return page().engine().pictureBitmap(picture); }

const mfcutil::widgets::EntityEditWidget& PageHarness::field(int32_t id) const {
    const auto* widget = dynamic_cast<const mfcutil::widgets::EntityEditWidget*>(
        ui::CWnd::FromHandlePermanent(driver_.control(id)));
    // The cast gives null for a window object of another class as well as for none, so both end in
    // the throw.
    if (widget == nullptr) {
        throw std::logic_error("no expression field of that id");
    }
    return *widget;
}

void expectFieldTargetsAndResets(Strategy::Type strategy, std::span<const FieldTargetCase> cases) {
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        // One sheet per unit serves all the cases, since they only read. The reset values are
        // compared exactly, without a tolerance.
        PageHarness h(strategy, unit);
        for (const FieldTargetCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.field << " unit " << unit);
            EXPECT_EQ(h.field(c.field).pickTarget, c.target);
            EXPECT_EQ(h.field(c.field).defaultValue, unit == UNIT_INCHES ? c.inches : c.millimetres);
        }
    }
}
