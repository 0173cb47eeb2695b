#pragma once
// Which pages a parameters sheet holds: one class per page, the classes an
// operation's strategy and the sheet's mode use, the order in which the sheet
// adds them with their tab titles and section keys, the command id of each
// tab, and the parameter group each page owns for its defaults menu.
//
// A page class is made by the factory registered for it; a class without one
// is shown as a plain page of the page base with an empty template, so that
// the sheet holds every tab of the strategy before each page is built.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qor/parameters/Strategy.h"

class ParametersPropertyPage;
class ParametersPropertySheet;

// The page classes, one page handle of the sheet each.
enum class PageClass : int32_t {
    GENERATION,
    TOOL,
    HOLDER,
    SURFACE,
    SWARF_SURFACE,
    PARALLEL_ROUGHING_SURFACE,
    FACING_SURFACE,
    PARALLEL_SURFACE,
    CONSTANT_CUT_SURFACE,
    CONTOUR,
    DRILLING,
    DRILLING_CYCLE,
    CONTOUR_CLEARING,
    ADAPTIVE_CLEARING,
    REST_MATERIAL,
    HORIZONTAL_CLEARING,
    SCALLOP,
    FINISHING_REST_MATERIAL,
    PENCIL_MILLING,
    PARALLEL,
    PARALLEL_ROUGHING,
    RADIAL,
    SPIRAL,
    SWARF,
    GEOMETRY,
    FILLET,
    TOOLPATH,
    OPERATION,
    FACING,
    MORPH,
    PROJECT,
    HYBRID,
};
inline constexpr size_t PAGE_CLASS_COUNT = 32;

// The tabs in the order the sheet adds them.
enum class Section : int32_t {
    GENERATION,
    TOOL,
    HOLDER,
    LINKING,
    DRILLING,
    CYCLE,
    STRATEGY,
    REST_MATERIAL,
    GEOMETRY,
    FILLET,
    TOOLPATH,
    OPERATION,
};

// The parameters a page's defaults commands copy and reset.
enum class PageGroup : int32_t {
    NONE,  // the tool page: nothing
    LINKING,
    STRATEGY,
    REST_MATERIAL,
    GEOMETRY,
    FILLET,
    TOOLPATH,
    HOLDER,
    OPERATION,  // the operation fields of the set, not parameters
};

// The command ids of a page's defaults menu, in the order "&Page as default",
// "&All as default", "Page as &global default", "&Page to default", "&All to
// default", "Pa&ge to built-in", "A&ll to built-in".
struct DefaultsMenuIds {
    uint32_t first = 1;
    // Whether "Page as &global default" can be chosen at all (read-only
    // sheets gray every item anyway).
    bool globalDefault = true;
};

// What the sheet knows of a page class.
struct PageClassInfo {
    PageClass pageClass;
    Section section;
    PageGroup group;
    DefaultsMenuIds menu;
};
const PageClassInfo& getPageClassInfo(PageClass pageClass);

// The page classes of a sheet in the order they are added: the generation
// page only in the generation mode (2), then the pages of the strategy
// (a strategy outside the table gets no strategy and no rest-material page).
std::vector<PageClass> choosePages(Strategy::Type strategy, int32_t mode);
// Whether the strategy's table row names a strategy page.
bool hasStrategyPage(Strategy::Type strategy);

// The section key of a tab (the caller stores it as the page last shown).
std::u16string getSectionKey(Section section);
// The tab's title when the page is added; the strategy's short name for the
// drilling and strategy tabs.
std::u16string getAddedTabTitle(Section section, Strategy::Type strategy);
// The tab's title as the sheet's texts set it; the strategy tab reads
// "Drilling" when the sheet holds a drilling page.
std::u16string getTabTitle(Section section, bool drilling);
// The tab's command id (17009 to 17019), which its tooltip and Reset use.
int32_t getPageCommandId(Section section);
// The tooltip of a tab by its command id; none for the holder tab and ids
// that are no tab's.
std::u16string getTabToolTip(int32_t commandId);

// Makes the page of a class for a sheet; the sheet attaches it afterwards.
using PageFactory = std::function<std::shared_ptr<ParametersPropertyPage>(ParametersPropertySheet& sheet)>;
// Registers the factory of a class (an empty one puts back the plain page);
// answers the previous one.
PageFactory registerPageFactory(PageClass pageClass, PageFactory factory);
std::shared_ptr<ParametersPropertyPage> createPage(PageClass pageClass, ParametersPropertySheet& sheet);
// Registers Page, made by its default constructor, as the page of the class;
// answers true, so that the page's source can register it as it loads.
template <class Page>
bool registerPage(PageClass pageClass) {
    registerPageFactory(pageClass, [](ParametersPropertySheet&) { return std::make_shared<Page>(); });
    return true;
}
