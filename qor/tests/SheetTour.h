#pragma once
// A walk through whole parameters sheets for tests: every strategy the
// add-in makes or shows, the pages of a sheet in tab order visited through
// their tabs as a person clicks them, the controls of a page that still take
// input, and what differs between two working sets.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/PageSet.h"

class ParametersPropertyPage;
class ParametersPropertySheet;

namespace sheettour {

// Every strategy that has a name, in the order of their numbers.
std::vector<Strategy::Type> namedStrategies();
// The strategy's key name as a file-name part: "parallel-finishing".
std::string strategySlug(Strategy::Type strategy);
// The section's name as a file-name part: "linking", "rest-material".
std::string sectionSlug(Section section);
// The page class's name for messages: "PARALLEL_SURFACE".
const char* pageClassName(PageClass pageClass);

// A page of an open sheet as its tab shows it.
struct TourPage {
    int32_t tab = 0;
    ParametersPropertyPage* page = nullptr;
    PageClass pageClass{};
    Section section{};
};
std::vector<TourPage> sheetPages(const ParametersPropertySheet& sheet);
// Clicks the tab and pumps; false when the tab did not become the shown one.
bool showPage(ParametersPropertySheet& sheet, platform::ui::UiDriver& driver, int32_t tab);

// The ids of the page's shown children that take input: enabled check
// boxes, radio buttons, combo boxes and spins, and edits that are enabled
// and not read-only.
std::vector<int32_t> controlsTakingInput(platform::ui::WindowHandle page);
// The kind of a page's control for messages: "check box", "edit", ...
std::string controlKind(platform::ui::WindowHandle control);

// What differs between two sets, one text each ("entry 20075", "tool",
// "title"): every entry compared exactly, the tool, views, coolant, misc
// values and the operation's texts and numbers.
std::vector<std::string> setChanges(const Parameters& before, const Parameters& after);

}  // namespace sheettour
