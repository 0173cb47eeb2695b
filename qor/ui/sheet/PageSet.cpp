/*
 * Decides which pages a parameters sheet gets and what the sheet knows about each of them. Two
 * constant tables drive it: one gives a page class its section, parameter group and menu ids, the
 * other gives a strategy its own pages. choosePages combines the second table with the linking
 * page rule into an ordered list, createPage turns an entry of that list into a page object, and
 * the section functions supply titles, keys, command ids and tooltips. Page factories sit in a
 * shared table behind a mutex, and a class that has none registered falls back to a plain page.
 */
#include "qor/ui/sheet/PageSet.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

namespace {

const Message TAB_GENERATION = "Generation";
const Message TAB_TOOL = "Tool";
const Message TAB_HOLDER = "Holder";
const Message TAB_LINKING = "Linking";
// The lower-case form is the title a cycle tab has when it is added; getTabTitle gives it the
// capitalised one.
const Message TAB_CYCLE_ADDED = "cycle";
const Message TAB_CYCLE = "Cycle";
const Message TAB_DRILLING = "Drilling";
const Message TAB_MILLING = "Milling";
const Message TAB_REST_MATERIAL = "Rest material";
const Message TAB_GEOMETRY = "Geometry";
const Message TAB_FILLETS = "Fillets";
const Message TAB_TOOLPATH = "Toolpath";
const Message TAB_OPERATION = "Operation";

const Message TAB_TIP_GENERATION = "Progress information for the toolpath generation.";
const Message TAB_TIP_TOOL = "Tool geometry, motion, and relations to material.";
const Message TAB_TIP_LINKING = "General parameters concerning linking of the toolpath fragments and more.";
const Message TAB_TIP_STRATEGY = "Parameters specific to the selected machining strategy.";
const Message TAB_TIP_CYCLE = "Additional parameters specific to the selected machining strategy.";
const Message TAB_TIP_REST_MATERIAL = "Rest material parameters.";
const Message TAB_TIP_GEOMETRY =
    "This page provides access to the associated geometry, boundaries, and stereolithography.";
const Message TAB_TIP_FILLET = "Parameters for setting up toolpath fillets.";
const Message TAB_TIP_TOOLPATH =
    "Parameters concerning the toolpath. This includes commonly used post processor parameters.";
const Message TAB_TIP_OPERATION = "General parameters for the operation.";

constexpr DefaultsMenuIds COMMON_MENU{1, true};
// The milling pages start their menu at 16940, so its seven commands are 16940 to 16946, and they
// gray the global default item. The holder page uses the same ids but leaves that item available.
constexpr DefaultsMenuIds MILLING_MENU{16940, false};
constexpr DefaultsMenuIds HOLDER_MENU{16940, true};
constexpr DefaultsMenuIds TOOL_MENU{5, true};

using P = PageClass;
using S = Section;
using G = PageGroup;

// In the order of PageClass.
constexpr PageClassInfo PAGE_CLASSES[PAGE_CLASS_COUNT] = {
    {P::GENERATION, S::GENERATION, G::NONE, COMMON_MENU},
    {P::TOOL, S::TOOL, G::NONE, TOOL_MENU},
    {P::HOLDER, S::HOLDER, G::HOLDER, HOLDER_MENU},
    {P::SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::SWARF_SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::PARALLEL_ROUGHING_SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::FACING_SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::PARALLEL_SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::CONSTANT_CUT_SURFACE, S::LINKING, G::LINKING, COMMON_MENU},
    {P::CONTOUR, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::DRILLING, S::DRILLING, G::STRATEGY, COMMON_MENU},
    {P::DRILLING_CYCLE, S::CYCLE, G::STRATEGY, COMMON_MENU},
    {P::CONTOUR_CLEARING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::ADAPTIVE_CLEARING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::REST_MATERIAL, S::REST_MATERIAL, G::REST_MATERIAL, COMMON_MENU},
    {P::HORIZONTAL_CLEARING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::SCALLOP, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::FINISHING_REST_MATERIAL, S::REST_MATERIAL, G::REST_MATERIAL, COMMON_MENU},
    {P::PENCIL_MILLING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::PARALLEL, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::PARALLEL_ROUGHING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::RADIAL, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::SPIRAL, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::SWARF, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::GEOMETRY, S::GEOMETRY, G::GEOMETRY, COMMON_MENU},
    {P::FILLET, S::FILLET, G::FILLET, COMMON_MENU},
    {P::TOOLPATH, S::TOOLPATH, G::TOOLPATH, COMMON_MENU},
    {P::OPERATION, S::OPERATION, G::OPERATION, COMMON_MENU},
    {P::FACING, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::MORPH, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::PROJECT, S::STRATEGY, G::STRATEGY, MILLING_MENU},
    {P::HYBRID, S::STRATEGY, G::STRATEGY, MILLING_MENU},
};

// The strategy page(s) and rest-material page of each strategy.
struct StrategyPages {
    Strategy::Type strategy;
    // Added directly after the linking page.
    PageClass first;
    // Repeating the first page, rather than using a marker value, lets choosePages detect a single
    // page by comparing the two.
    PageClass second;  // first again when there is one page
    // GENERATION can serve as the marker because it is never a rest-material page.
    PageClass rest;    // GENERATION for none
};
// A strategy without a row here still gets a sheet, but without strategy or rest-material pages.
// Drilling is the one row whose second page differs from its first.
constexpr StrategyPages STRATEGY_PAGES[] = {
    {Strategy::CONTOUR, P::CONTOUR, P::CONTOUR, P::FINISHING_REST_MATERIAL},
    {Strategy::POCKET, P::CONTOUR_CLEARING, P::CONTOUR_CLEARING, P::REST_MATERIAL},
    {Strategy::HORIZONTAL_CLEARING, P::HORIZONTAL_CLEARING, P::HORIZONTAL_CLEARING,
     P::FINISHING_REST_MATERIAL},
    {Strategy::SCALLOP, P::SCALLOP, P::SCALLOP, P::FINISHING_REST_MATERIAL},
    {Strategy::PENCIL, P::PENCIL_MILLING, P::PENCIL_MILLING, P::FINISHING_REST_MATERIAL},
    {Strategy::PARALLEL, P::PARALLEL, P::PARALLEL, P::FINISHING_REST_MATERIAL},
    {Strategy::RADIAL, P::RADIAL, P::RADIAL, P::FINISHING_REST_MATERIAL},
    {Strategy::SPIRAL, P::SPIRAL, P::SPIRAL, P::FINISHING_REST_MATERIAL},
    {Strategy::ADAPTIVE_CLEARING, P::ADAPTIVE_CLEARING, P::ADAPTIVE_CLEARING, P::REST_MATERIAL},
    {Strategy::SWARF, P::SWARF, P::SWARF, P::GENERATION},
    {Strategy::FACING, P::FACING, P::FACING, P::GENERATION},
    {Strategy::PROJECT, P::PROJECT, P::PROJECT, P::GENERATION},
    {Strategy::HYBRID, P::HYBRID, P::HYBRID, P::FINISHING_REST_MATERIAL},
    {Strategy::DRILLING, P::DRILLING, P::DRILLING_CYCLE, P::FINISHING_REST_MATERIAL},
    {Strategy::PARALLEL_ROUGHING, P::PARALLEL_ROUGHING, P::PARALLEL_ROUGHING, P::FINISHING_REST_MATERIAL},
    {Strategy::MORPH, P::MORPH, P::MORPH, P::GENERATION},
};

// Returns a pointer into the constant table, so it stays valid for the whole run; null means the
// strategy has no row.
const StrategyPages* findStrategyPages(Strategy::Type strategy) {
    for (const StrategyPages& row : STRATEGY_PAGES) {
        if (row.strategy == strategy) {
            return &row;
        }
    }
    return nullptr;
}

// Strategies share linking pages. Those not named here, such as contour, pocket and drilling, and
// also strategies missing from the table above, get the general SURFACE page, so there is always a
// linking page.
PageClass linkingPage(Strategy::Type strategy) {
    switch (strategy) {
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
        case Strategy::PROJECT:
            return P::PARALLEL_SURFACE;
        case Strategy::ADAPTIVE_CLEARING:
            return P::CONSTANT_CUT_SURFACE;
        case Strategy::PARALLEL_ROUGHING:
            return P::PARALLEL_ROUGHING_SURFACE;
        case Strategy::FACING:
        case Strategy::MORPH:
            return P::FACING_SURFACE;
        case Strategy::SWARF:
            return P::SWARF_SURFACE;
        default:
            return P::SURFACE;
    }
}

// One flag for all sheets and all strategies, so the report is not repeated each time a sheet
// opens.
std::atomic<bool> unhandledStrategyReported{false};

// Guards the factory table; hold it for the lookup or the exchange, not while a factory runs.
std::mutex factoriesMutex;
// A local static is built on first use, so pages may register themselves while their own sources
// are still being initialised, whatever order those are loaded in.
std::array<PageFactory, PAGE_CLASS_COUNT>& factories() {
    static std::array<PageFactory, PAGE_CLASS_COUNT> table;
    return table;
}

}  // namespace

// The enumerator's number is the row index, so a new page class needs its row at the same position
// as in the enum, and PAGE_CLASS_COUNT raised with it. The argument must be one of the
// enumerators, as no range check is made.
const PageClassInfo& getPageClassInfo(PageClass pageClass) {
    return PAGE_CLASSES[static_cast<size_t>(pageClass)];
}

bool hasStrategyPage(Strategy::Type strategy) { return findStrategyPages(strategy) != nullptr; }

// The order of the pushes is the order of the tabs. Drilling in mode 2, for example, gives
// GENERATION, TOOL, HOLDER, SURFACE, DRILLING, DRILLING_CYCLE, FINISHING_REST_MATERIAL, GEOMETRY,
// TOOLPATH and OPERATION; swarf in another mode gives TOOL, HOLDER, SWARF_SURFACE, SWARF,
// GEOMETRY, TOOLPATH and OPERATION.
std::vector<PageClass> choosePages(Strategy::Type strategy, int32_t mode) {
    std::vector<PageClass> chosen;
    if (mode == 2) {
        chosen.push_back(P::GENERATION);
    }
    chosen.push_back(P::TOOL);
    chosen.push_back(P::HOLDER);
    chosen.push_back(linkingPage(strategy));
    if (const StrategyPages* row = findStrategyPages(strategy)) {
        chosen.push_back(row->first);
        // Without this test a strategy with one page would have it added twice.
        if (row->second != row->first) {
            chosen.push_back(row->second);
        }
        if (row->rest != P::GENERATION) {
            chosen.push_back(row->rest);
        }
    } else {
        // An unknown strategy is reported and not refused: the common pages around this block are
        // still added.
        reportOnce(unhandledStrategyReported, u"Unhandled strategy.", QOR_SOURCE_LOCATION());
    }
    chosen.push_back(P::GEOMETRY);
    // Swarf, drilling and the curve-based strategies have no fillet settings to show.
    if (strategy != Strategy::SWARF && strategy != Strategy::DRILLING && !Strategy::isCurveBased(strategy)) {
        chosen.push_back(P::FILLET);
    }
    chosen.push_back(P::TOOLPATH);
    chosen.push_back(P::OPERATION);
    return chosen;
}

// The keys are fixed identifiers and not translated, unlike the titles, because they are stored to
// remember a page. Drilling and strategy share a key, so a remembered strategy tab also matches
// when the next sheet is a drilling one.
std::u16string getSectionKey(Section section) {
    switch (section) {
        case S::GENERATION:
            return u"generation";
        case S::TOOL:
            return u"tool";
        case S::HOLDER:
            return u"holder";
        case S::LINKING:
            return u"surface";
        case S::DRILLING:
        case S::STRATEGY:
            return u"strategy";
        case S::CYCLE:
            return u"cycle";
        case S::REST_MATERIAL:
            return u"rest material";
        case S::GEOMETRY:
            return u"geometry";
        case S::FILLET:
            return u"fillet";
        case S::TOOLPATH:
            return u"toolpath";
        case S::OPERATION:
            return u"operation";
    }
    return {};
}

// Differs from getTabTitle for three sections: drilling and strategy show the strategy's short
// name, and cycle uses its lower-case text. The false passed on for the rest has no effect, since
// the flag matters only to the two sections handled here.
std::u16string getAddedTabTitle(Section section, Strategy::Type strategy) {
    switch (section) {
        case S::DRILLING:
        case S::STRATEGY:
            return getStrategyShortName(strategy);
        case S::CYCLE:
            return getMessageText(TAB_CYCLE_ADDED);
        default:
            return getTabTitle(section, false);
    }
}

std::u16string getTabTitle(Section section, bool drilling) {
    switch (section) {
        case S::GENERATION:
            return getMessageText(TAB_GENERATION);
        case S::TOOL:
            return getMessageText(TAB_TOOL);
        case S::HOLDER:
            return getMessageText(TAB_HOLDER);
        case S::LINKING:
            return getMessageText(TAB_LINKING);
        case S::DRILLING:
        case S::STRATEGY:
            return getMessageText(drilling ? TAB_DRILLING : TAB_MILLING);
        case S::CYCLE:
            return getMessageText(TAB_CYCLE);
        case S::REST_MATERIAL:
            return getMessageText(TAB_REST_MATERIAL);
        case S::GEOMETRY:
            return getMessageText(TAB_GEOMETRY);
        case S::FILLET:
            return getMessageText(TAB_FILLETS);
        case S::TOOLPATH:
            return getMessageText(TAB_TOOLPATH);
        case S::OPERATION:
            return getMessageText(TAB_OPERATION);
    }
    return {};
}

// Maps the twelve sections onto eleven consecutive ids. The enum puts drilling and cycle before
// strategy while the ids put strategy before cycle, so those three are set by hand.
int32_t getPageCommandId(Section section) {
    constexpr int32_t GENERATION_TAB = 17009;
    switch (section) {
        case S::DRILLING:
            // Gives 17013, the strategy tab's id.
            return getPageCommandId(S::STRATEGY);
        case S::CYCLE:
            return GENERATION_TAB + 5;
        case S::STRATEGY:
            return GENERATION_TAB + 4;
        default:
            break;
    }
    // The others follow the order of the tabs, the drilling tab and the
    // strategy tab sharing one id.
    const auto index = static_cast<int32_t>(section);
    // Sections after STRATEGY move down by one to close the gap left by the shared id:
    // REST_MATERIAL has index 7 and gets 17015, OPERATION has index 11 and gets 17019. Earlier
    // ones keep their index, so LINKING, index 3, gets 17012.
    return GENERATION_TAB + (index > static_cast<int32_t>(S::STRATEGY) ? index - 1 : index);
}

std::u16string getTabToolTip(int32_t commandId) {
    // Ordered by command id and not by Section, so a change in getPageCommandId has to be repeated
    // here. The null entry is the holder tab, id 17011.
    const Message* tips[] = {&TAB_TIP_GENERATION,    &TAB_TIP_TOOL,     nullptr,
                             &TAB_TIP_LINKING,       &TAB_TIP_STRATEGY, &TAB_TIP_CYCLE,
                             &TAB_TIP_REST_MATERIAL, &TAB_TIP_GEOMETRY, &TAB_TIP_FILLET,
                             &TAB_TIP_TOOLPATH,      &TAB_TIP_OPERATION};
    // The same base as GENERATION_TAB in getPageCommandId; the two must stay equal.
    const int32_t index = commandId - 17009;
    if (index < 0 || index >= static_cast<int32_t>(std::size(tips)) || tips[index] == nullptr) {
        return {};
    }
    // Listeners hear of the message just before its text is fetched, and hear nothing for an id
    // without a tooltip.
    notifyMessageRequested(tips[index]->getId());
    return getMessageText(*tips[index]);
}

PageFactory registerPageFactory(PageClass pageClass, PageFactory factory) {
    std::lock_guard lock(factoriesMutex);
    // Swapping under one lock hands the old factory back without a gap, so a caller can restore it
    // later by registering it again.
    return std::exchange(factories()[static_cast<size_t>(pageClass)], std::move(factory));
}

std::shared_ptr<ParametersPropertyPage> createPage(PageClass pageClass, ParametersPropertySheet& sheet) {
    PageFactory factory;
    {
        // The factory is copied under the lock and called after it is released. The mutex is not
        // recursive, so a factory that registered or created another page would otherwise block on
        // itself.
        std::lock_guard lock(factoriesMutex);
        factory = factories()[static_cast<size_t>(pageClass)];
    }
    if (factory) {
        return factory(sheet);
    }
    // The plain page still carries its class, so its menu ids and its defaults group are those of
    // the real page.
    return std::make_shared<ParametersPropertyPage>(pageClass);
}
