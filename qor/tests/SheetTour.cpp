/*
 * Gives sheet tests their building blocks: lists of strategies and pages, a way to bring a page to
 * the front, a look at its controls, and a comparison of two parameter sets. sheetPages yields the
 * tab numbers that showPage takes, and a page's window then goes to controlsTakingInput, whose ids
 * lead to the controls that controlKind describes. Because hidden children are left out there, a
 * page belongs in front before its controls are asked for. The slug and name helpers turn enum
 * values into text for file names and messages. No state is kept between calls.
 */
#include "qor/tests/SheetTour.h"

#include <array>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace sheettour {

namespace {

// In the order of PageClass.
constexpr std::array<const char*, PAGE_CLASS_COUNT> PAGE_CLASS_NAMES = {
    "GENERATION",
    "TOOL",
    "HOLDER",
    "SURFACE",
    "SWARF_SURFACE",
    "PARALLEL_ROUGHING_SURFACE",
    "FACING_SURFACE",
    "PARALLEL_SURFACE",
    "CONSTANT_CUT_SURFACE",
    "CONTOUR",
    "DRILLING",
    "DRILLING_CYCLE",
    "CONTOUR_CLEARING",
    "ADAPTIVE_CLEARING",
    "REST_MATERIAL",
    "HORIZONTAL_CLEARING",
    "SCALLOP",
    "FINISHING_REST_MATERIAL",
    "PENCIL_MILLING",
    "PARALLEL",
    "PARALLEL_ROUGHING",
    "RADIAL",
    "SPIRAL",
    "SWARF",
    "GEOMETRY",
    "FILLET",
    "TOOLPATH",
    "OPERATION",
    "FACING",
    "MORPH",
    "PROJECT",
    "HYBRID",
};

// The long pointer value can be wider than the style, whose bits all lie in the low 32, so the
// cast loses nothing.
uint32_t styleOf(ui::WindowHandle window) {
    return static_cast<uint32_t>(ui::getWindowLongPtr(window, ui::GWL_STYLE));
}

// Button types are consecutive numbers under BS_TYPEMASK, not single flags, so the whole masked
// value has to be compared: BS_AUTOCHECKBOX is 3 and would also pass a bit test for BS_CHECKBOX,
// which is 2. Call this for windows of class "Button" only, since other classes use the same low
// bits for their own styles.
bool isCheckOrRadio(ui::WindowHandle button) {
    switch (styleOf(button) & ui::BS_TYPEMASK) {
        case ui::BS_CHECKBOX:
        case ui::BS_AUTOCHECKBOX:
        case ui::BS_RADIOBUTTON:
        case ui::BS_3STATE:
        case ui::BS_AUTO3STATE:
        case ui::BS_AUTORADIOBUTTON:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<Strategy::Type> namedStrategies() {
    std::vector<Strategy::Type> strategies;
    for (int32_t number = 0; number < Strategy::NONE; ++number) {
        const auto strategy = static_cast<Strategy::Type>(number);
        // Numbers below NONE may have gaps; an empty key name marks one and is passed over.
        if (*getStrategyKeyName(strategy) != '\0') {
            strategies.push_back(strategy);
        }
    }
    return strategies;
}

std::string strategySlug(Strategy::Type strategy) {
    std::string slug = getStrategyKeyName(strategy);
    // The suffix starts with its space, so cutting it leaves no dash at the end: "parallel
    // finishing strategy" becomes "parallel finishing" and then "parallel-finishing". A name
    // without the suffix is kept whole.
    constexpr std::string_view suffix = " strategy";
    if (slug.ends_with(suffix)) {
        slug.resize(slug.size() - suffix.size());
    }
    for (char& c : slug) {
        c = c == ' ' ? '-' : c;
    }
    return slug;
}

std::string sectionSlug(Section section) {
    switch (section) {
        case Section::GENERATION:
            return "generation";
        case Section::TOOL:
            return "tool";
        case Section::HOLDER:
            return "holder";
        case Section::LINKING:
            return "linking";
        case Section::DRILLING:
            return "drilling";
        case Section::CYCLE:
            return "cycle";
        case Section::STRATEGY:
            return "strategy";
        case Section::REST_MATERIAL:
            return "rest-material";
        case Section::GEOMETRY:
            return "geometry";
        case Section::FILLET:
            return "fillet";
        case Section::TOOLPATH:
            return "toolpath";
        case Section::OPERATION:
            return "operation";
    }
    // Reached only by a value that matches no case. With no default label in the switch, a
    // compiler can warn when a new section is not handled.
    return "section";
}

// A value outside the table makes at() throw std::out_of_range; a negative one does too, as it
// turns into a huge index. The table has to grow along with PAGE_CLASS_COUNT, because unnamed
// trailing elements would be null.
const char* pageClassName(PageClass pageClass) { return PAGE_CLASS_NAMES.at(static_cast<size_t>(pageClass)); }

std::vector<TourPage> sheetPages(const ParametersPropertySheet& sheet) {
    std::vector<TourPage> pages;
    for (int32_t tab = 0; tab < sheet.GetPageCount(); ++tab) {
        // Pages of another type are skipped, but `tab` keeps counting them, so the stored number
        // is the sheet's own index and fits showPage. The page pointer is borrowed and is good
        // only as long as the sheet keeps that page.
        auto* page = dynamic_cast<ParametersPropertyPage*>(sheet.GetPage(tab));
        if (page == nullptr) {
            continue;
        }
        const PageClass pageClass = page->getPageClass();
        pages.push_back({tab, page, pageClass, getPageClassInfo(pageClass).section});
    }
    return pages;
}

bool showPage(ParametersPropertySheet& sheet, ui::UiDriver& driver, int32_t tab) {
    if (sheet.GetActiveIndex() != tab && !driver.clickTab(tab)) {
        return false;
    }
    // Pumping also happens when the tab was already active, so that messages still waiting are
    // handled before the caller looks at the page. The index is then read again, since a click
    // that was delivered does not prove that the page changed.
    driver.pump();
    return sheet.GetActiveIndex() == tab;
}

std::string controlKind(ui::WindowHandle control) {
    const std::u16string name = ui::getClassName(control);
    if (name == u"Button") {
        switch (styleOf(control) & ui::BS_TYPEMASK) {
            case ui::BS_RADIOBUTTON:
            case ui::BS_AUTORADIOBUTTON:
                return "radio button";
            case ui::BS_GROUPBOX:
                return "group box";
            default:
                // Radio buttons and group boxes have already returned, so a true answer here can
                // only mean one of the check box types, those with three states included.
                return isCheckOrRadio(control) ? "check box" : "button";
        }
    }
    if (name == u"ComboBox") {
        return "combo box";
    }
    if (name == u"msctls_updown32") {
        return "spin";
    }
    if (name == u"Edit") {
        return "edit";
    }
    // Any other control is named by its window class. Each UTF-16 unit becomes one char, which
    // keeps plain ASCII names as they are.
    return std::string(name.begin(), name.end());
}

std::vector<int32_t> controlsTakingInput(ui::WindowHandle page) {
    std::vector<int32_t> taking;
    // Only direct children are walked, so a window nested inside a control adds no id of its own.
    for (ui::WindowHandle child = ui::getWindow(page, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        // A hidden control takes no input whatever its state.
        if (!ui::isWindowEnabled(child) || !ui::isWindowVisible(child)) {
            continue;
        }
        const std::u16string name = ui::getClassName(child);
        // The class is tested before the style because the style bits mean different things in
        // each class. Push buttons and group boxes fall through and are not listed.
        const bool takes = (name == u"Button" && isCheckOrRadio(child)) || name == u"ComboBox" ||
                           name == u"msctls_updown32" ||
                           (name == u"Edit" && (styleOf(child) & ui::ES_READONLY) == 0);
        if (takes) {
            taking.push_back(static_cast<int32_t>(ui::getDlgCtrlId(child)));
        }
    }
    return taking;
}

std::vector<std::string> setChanges(const Parameters& before, const Parameters& after) {
    std::vector<std::string> changes;
    const ParameterContainer::Entries& was = before.getEntries();
    const ParameterContainer::Entries& is = after.getEntries();
    // The first pass finds removed and altered entries, the second those that exist only in the
    // later set, so an id is listed at most once.
    for (const auto& [id, value] : was) {
        const auto found = is.find(id);
        if (found == is.end()) {
            changes.push_back("entry " + std::to_string(static_cast<int32_t>(id)) + " removed");
        } else if (!(found->second == value)) {
            changes.push_back("entry " + std::to_string(static_cast<int32_t>(id)));
        }
    }
    for (const auto& [id, value] : is) {
        if (!was.contains(id)) {
            changes.push_back("entry " + std::to_string(static_cast<int32_t>(id)) + " added");
        }
    }
    if (!isSameTool(before.tool, after.tool)) {
        changes.emplace_back("tool");
    }
    if (!(before.coolant == after.coolant)) {
        changes.emplace_back("coolant");
    }
    if (!(before.miscValues == after.miscValues)) {
        changes.emplace_back("misc values");
    }
    // A difference in the views is found by elimination: everything compared so far agrees, yet
    // compareParameters still sees the sets as unequal. The test stands before the texts and
    // numbers below, so that a changed title cannot keep it from running.
    if (changes.empty() && compareParameters(after, before) != PARAMETERS_EQUAL) {
        changes.emplace_back("views");
    }
    // All comparisons are made while the array is built; the loop only collects the names whose
    // values differ, in this order and after the entries.
    const std::pair<const char*, bool> fields[] = {
        {"tool slot", before.toolSlot == after.toolSlot},
        {"NCI file name", before.nciFileName == after.nciFileName},
        {"title", before.title == after.title},
        {"comment", before.comment == after.comment},
        {"program number", before.programNumber == after.programNumber},
        {"sequence start", before.sequenceStart == after.sequenceStart},
        {"sequence increment", before.sequenceIncrement == after.sequenceIncrement},
        {"batch", before.batch == after.batch},
        {"work offset", before.workOffset == after.workOffset},
    };
    for (const auto& [name, same] : fields) {
        if (!same) {
            changes.emplace_back(name);
        }
    }
    return changes;
}

}  // namespace sheettour
