/*
 * Runs the tabbed window in which an operation's parameters are edited, viewed, or kept on screen
 * while the operation is generated. The constructor copies the parameters into a working set and
 * makes the pages; prepare adds them as tabs and has to run before DoModal or Create opens the
 * window. Pages read and write the working set directly, and the reset functions change it first
 * and then have the affected pages show it again. The mode picks the pages and buttons and decides
 * what cancelling and closing mean. During generation, timer ticks, commands and calls sent or
 * posted as window messages are handed on to the progress object.
 */
#include "qor/ui/sheet/ParametersPropertySheet.h"

#include <algorithm>
#include <memory>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/Validified.h"
#include "base/Variant.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ChildWindows.h"
#include "mfcutil/widgets/ImageList.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "mfcutil/widgets/UIThreadCall.h"
#include "platform/os/Threads.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/VersionCheck.h"
#include "qor/document/DefaultParameters.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/Tool.h"
#include "qor/regeneration/background/Session.h"
#include "qor/tools/Document.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/manager/GenerationPropertyPage.h"
#include "qor/ui/pages/common/GeometryPropertyPage.h"
#include "qor/ui/reports/SetupSheet.h"
#include "qor/ui/sheet/PageDefaults.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

namespace ui = platform::ui;
using mfcutil::widgets::kAsynchronousCallMessage;
using mfcutil::widgets::kSynchronousCallMessage;
using mfcutil::widgets::UIThreadCall;

namespace {

// The texts are kept as Message objects and translated with getMessageText at each use, so
// applyTexts can relabel an open window after a change of locale.
const Message SHEET_TEXT_GENERATE_TOOLPATH = "Generate toolpath";
const Message SHEET_TEXT_GENERATE = "Generate";
const Message SHEET_TEXT_RESET = "Reset";
const Message SHEET_TEXT_NEW_VERSION = "New version";
const Message SHEET_TEXT_ACCEPT = "Accept";
const Message SHEET_TEXT_CANCEL = "Cancel";
const Message SHEET_TEXT_CLOSE = "Close";
const Message SHEET_TEXT_ABORT = "Abort";
const Message SHEET_TEXT_HELP = "Help";
const Message SHEET_BUTTON_ABORT = "&Abort";
// The ampersand stands before the item's access key. The four keys M, C, N and R differ, so one
// key press picks one item; that is why Minimize is reached by its first n.
const Message SHEET_MENU_MOVE = "&Move";
const Message SHEET_MENU_CLOSE = "&Close";
const Message SHEET_MENU_MINIMIZE = "Mi&nimize";
const Message SHEET_MENU_RESTORE = "&Restore";
const Message SHEET_ABORT_CAPTION = "Abort";
const Message SHEET_ABORT_QUESTION = "Do you really want to abort the regeneration?";
const Message SHEET_NO_BROWSER = "Please make sure you have a web browser installed.";
const Message SHEET_HELP_CAPTION = "Help";
const Message SHEET_SETUP_CAPTION = "Export setup sheet";
const Message SHEET_SETUP_FAILED = "Failed to export setup sheet.";

const Message SHEET_TIP_ACCEPT = "Accept parameters without generating toolpath.";
const Message SHEET_TIP_CANCEL_EDIT =
    "Click to cancel changes. Please note that some changes (e.g. modification of the associated geometry "
    "and the boundaries) cannot be cancelled.";
const Message SHEET_TIP_CLOSE = "Click to close dialog.";
const Message SHEET_TIP_ABORT = "Click to abort regeneration.";
const Message SHEET_TIP_HELP = "Click to open help.";
const Message SHEET_TIP_RESET = "Reset the parameters on this page to the defaults.";
const Message SHEET_TIP_NEWER_VERSION = "A newer version is available for download.";
const Message SHEET_TIP_CURRENT_VERSION = "The current version of Lumaro.";
const Message SHEET_TIP_GENERATE = "Accept parameters and generate toolpath.";
const Message SHEET_TIP_PARAMETER_UNIT = "The unit of the parameters.";
const Message SHEET_TIP_GENERATE_TOOLPATH = "Enable to generate toolpath on close.";

// Registry values read by remindOfUpdates. Both hold whole hours on the scale of hoursNow.
constexpr char16_t LAST_CHECK_ATTEMPT[] = u"last update check attempt";
constexpr char16_t LAST_CHECK[] = u"last update check";
constexpr char16_t HELP_PATH[] = u"/docs/lmrx/";
// The LL makes the product 64-bit: 3,600,000,000 does not fit a 32-bit int.
constexpr int64_t MICROSECONDS_PER_HOUR = 3600LL * 1000000;
constexpr int32_t CHECK_BOX_WIDTH = 120;
constexpr uint32_t LINK_COLOUR = 0x606060;
constexpr uint32_t LINK_HOT_COLOUR = 0xFF4040;
// Bit 29 of a key message's lParam is set while Alt is held down.
constexpr ui::LParam ALT_BIT = ui::LParam{1} << 29;

// The division drops the part of an hour, so two calls a minute apart can differ by one.
int32_t hoursNow() { return static_cast<int32_t>(DateTime::now().getValue() / MICROSECONDS_PER_HOUR); }

// A window's rectangle in its parent's client coordinates.
ui::Rect childRect(ui::WindowHandle parent, ui::WindowHandle child) {
    // getWindowRect answers in screen coordinates, and a null source window makes mapWindowPoints
    // convert from those. With the parent's client area starting at (100, 200) on the screen, a
    // child at (110, 220) gets left 10 and top 20.
    ui::Rect rect;
    ui::getWindowRect(child, rect);
    ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ui::mapWindowPoints(nullptr, parent, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool openInBrowser(const std::u16string& address) { return shellOpen(address); }

}  // namespace

// The tooltip range spans all 32-bit ids, so a request reaches onToolTipText whatever id it
// carries; that function finds out itself which tab or control is meant.
BEGIN_MESSAGE_MAP(ParametersPropertySheet, mfcutil::widgets::PropertySheetX)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
ON_MESSAGE(mfcutil::widgets::kSynchronousCallMessage, &ParametersPropertySheet::onSynchronousCall)
ON_MESSAGE(mfcutil::widgets::kAsynchronousCallMessage, &ParametersPropertySheet::onAsynchronousCall)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &ParametersPropertySheet::onToolTipText)
END_MESSAGE_MAP()

ParametersPropertySheet::ParametersPropertySheet(const Document* owner, const mastercam::Operation& operation,
                                                 const Parameters& parameters, int32_t mode, bool modeless,
                                                 ui::CWnd* parent)
    : ParametersPropertySheet(owner, operation.getId(), parameters, mode, modeless, parent) {}

// Edits go to working_, which starts as a copy of the caller's parameters; the caller gets the
// result through getParameters. If the id yields an empty operation, the operation's index and
// tool slot keep their initial values.
ParametersPropertySheet::ParametersPropertySheet(const Document* owner, uint32_t operationId,
                                                 const Parameters& parameters, int32_t mode, bool modeless,
                                                 ui::CWnd* parent)
    : PropertySheetX(parent),
      owner_(owner),
      operationId_(operationId),
      modeless_(modeless),
      working_(parameters),
      mode_(mode),
      toolSlot_(parameters.toolSlot) {
    // The owner is dereferenced just below for the unit and later for its operations, so a sheet
    // without one is refused here.
    if (owner_ == nullptr) {
        throw NullPointerException();
    }
    // 0 stands for inches and 1 for every other unit; the reset functions translate it back into
    // UNIT_INCHES or UNIT_MILLIMETERS.
    unit_ = owner_->getUnit() == UNIT_INCHES ? 0 : 1;
    const mastercam::Operation operation(operationId);
    if (!operation.isEmpty()) {
        operationIndex_ = operation.getIndex();
        operationToolSlot_ = operation.getToolSlot();
    }
    // Stays last: createPage is handed this sheet while it is still being constructed, so whatever
    // a page may ask of it has to be set by now.
    initialize();
}

// The window is destroyed here, while the object is still a ParametersPropertySheet, so that its
// own OnDestroy runs; the base destructor could no longer reach it. The icon goes after the window
// that shows it.
ParametersPropertySheet::~ParametersPropertySheet() {
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    ui::destroyIcon(icon_);
}

// Makes one page for each class that suits the strategy and mode. pages_ is indexed by page class,
// not by tab, and the slots of classes not chosen stay null.
void ParametersPropertySheet::initialize() {
    closed_ = false;
    // Viewing and generation both count as read-only; only MODE_EDIT allows changes.
    readOnly_ = mode_ != MODE_EDIT;
    const Strategy::Type strategy = getStrategy();
    for (const PageClass pageClass : choosePages(strategy, mode_)) {
        std::shared_ptr<ParametersPropertyPage> page = createPage(pageClass, *this);
        // A page throws when asked for its sheet, unit or parameter map before this is set, so it
        // is attached at once.
        page->setSheet(this);
        pages_[static_cast<size_t>(pageClass)] = std::move(page);
    }
}

// The strategy is read from the working set each time and not cached, so any set that replaces
// working_ has to carry it.
Strategy::Type ParametersPropertySheet::getStrategy() const {
    return static_cast<Strategy::Type>(working_.getInteger(ParameterID::STRATEGY));
}

// Adds the pages as tabs and fills sectionKeys_ and sections_ in the same order, so that entry i
// of either belongs to tab i. It takes for granted that choosePages gives the classes initialize
// made pages for: the strategy and mode must not have changed since then.
void ParametersPropertySheet::prepare() {
    if (mode_ == MODE_GENERATION) {
        progress_.start();
    }
    const Strategy::Type strategy = getStrategy();
    sectionKeys_.clear();
    sections_.clear();
    for (const PageClass pageClass : choosePages(strategy, mode_)) {
        ParametersPropertyPage* page = getPage(pageClass);
        const Section section = getPageClassInfo(pageClass).section;
        // PSP_USETITLE makes the tab take pszTitle instead of the caption in the page's template.
        // This is only the title the tab starts with; applyTexts sets the localized one.
        page->m_psp.dwFlags |= ui::PSP_USETITLE | ui::PSP_HASHELP;
        page->m_psp.pszTitle = getAddedTabTitle(section, strategy);
        AddPage(page);
        sectionKeys_.push_back(getSectionKey(section));
        sections_.push_back(section);
    }
    // Without a match for startPage_ the first tab opens. The loop does not stop at a match, so
    // the last one wins, as in selectPage: keys A, B, A with start page A give index 2.
    activeIndex_ = 0;
    for (size_t i = 0; i < sectionKeys_.size(); ++i) {
        if (sectionKeys_[i] == startPage_) {
            activeIndex_ = static_cast<int32_t>(i);
        }
    }
    m_psh.nStartPage = static_cast<uint32_t>(activeIndex_);
    // The product's logo at the small icon size: the window's icon.
    if (icon_ == nullptr) {
        // Loaded once and kept by the sheet, whose destructor destroys it; a further prepare uses
        // the same handle.
        icon_ = mfcutil::widgets::loadIcon(ui::ResourceName(u"LMRX.ICON.LMRX-LOGO"), false);
    }
    m_psh.hIcon = icon_;
    // PSH_USEHICON has hIcon read as a handle instead of a resource name, and PSH_NOAPPLYNOW
    // leaves out the Apply button.
    m_psh.dwFlags |= ui::PSH_USEHICON | ui::PSH_NOAPPLYNOW | ui::PSH_HASHELP;
}

intptr_t ParametersPropertySheet::DoModal() {
    // Taken again here because selectPage, or OnDestroy of an earlier showing, may have changed
    // the index since prepare. A sheet opened again thus starts on the tab it was closed on.
    m_psh.nStartPage = static_cast<uint32_t>(activeIndex_);
    // The caption the window starts with names the sheet to the interaction
    // script; its texts give it its title.
    m_psh.pszCaption = INTERACTION_NAME;
    const intptr_t result = PropertySheetX::DoModal();
    // Whatever else the base returns counts as cancel, so a caller has three results to tell
    // apart.
    if (result == RESULT_OK || result == RESULT_GENERATE) {
        return result;
    }
    return RESULT_CANCEL;
}

bool ParametersPropertySheet::Create(ui::CWnd* parent, uint32_t style, uint32_t exStyle) {
    m_psh.pszCaption = INTERACTION_NAME;
    // Style 0 asks for the sheet's usual frame. A style given by the caller is kept apart from the
    // two size boxes adjusted below.
    if (style == 0) {
        style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::WS_VISIBLE;
    }
    // Modeless sheets can be minimised, never maximised.
    style = (style & ~ui::WS_MAXIMIZEBOX) | ui::WS_MINIMIZEBOX;
    return PropertySheetX::Create(parent, style, exStyle);
}

// Hands out a copy of the working set with one correction. The correction is made in the copy
// alone, so the pages go on showing what the user picked.
void ParametersPropertySheet::getParameters(Parameters& out) const {
    out = working_;
    // A rest-material source of "operation" with no operation chosen on the
    // rest-material page is none.
    if (!out.contains(ParameterID::REST_MATERIAL_SOURCE) ||
        out.getInteger(ParameterID::REST_MATERIAL_SOURCE) != 1) {
        return;
    }
    // Either of two page classes can hold the list of source operations. A class without a page in
    // this sheet is null and leaves the source as it is.
    for (const PageClass rest : {PageClass::REST_MATERIAL, PageClass::FINISHING_REST_MATERIAL}) {
        const ParametersPropertyPage* page = getPage(rest);
        if (page != nullptr && page->isOperationSelectionEmpty()) {
            out.set(ParameterID::REST_MATERIAL_SOURCE, 0);
            out.set(ParameterID::REST_MATERIAL_OPERATION, 0);
        }
    }
}

// With a window the tab control is asked; without one the remembered index serves, so the key can
// still be had after closing. An index outside the tabs, such as -1, gives an empty key.
std::u16string ParametersPropertySheet::getActivePageKey() const {
    const int32_t index = m_hWnd != nullptr ? GetActiveIndex() : activeIndex_;
    if (index < 0 || index >= static_cast<int32_t>(sectionKeys_.size())) {
        return {};
    }
    return sectionKeys_[static_cast<size_t>(index)];
}

// Gives 0 for a tab that does not exist. The leading :: is needed: without it the name would find
// this member function and not the free one that takes a section.
int32_t ParametersPropertySheet::getPageCommandId(int32_t tab) const {
    return tab >= 0 && tab < static_cast<int32_t>(sections_.size())
               ? ::getPageCommandId(sections_[static_cast<size_t>(tab)])
               : 0;
}

std::vector<uint32_t> ParametersPropertySheet::getOwnerOperations() const { return owner_->getOperations(); }

// Null when the strategy and mode have no page of the class, which callers have to expect.
ParametersPropertyPage* ParametersPropertySheet::getPage(PageClass pageClass) const {
    return pages_[static_cast<size_t>(pageClass)].get();
}

// Null both when there is no such page and when a plain base page stands in for the class, since
// the cast then fails.
GenerationPropertyPage* ParametersPropertySheet::getGenerationPage() const {
    return dynamic_cast<GenerationPropertyPage*>(getPage(PageClass::GENERATION));
}

GeometryPropertyPage* ParametersPropertySheet::getGeometryPage() const {
    return dynamic_cast<GeometryPropertyPage*>(getPage(PageClass::GEOMETRY));
}

// Goes through the base pointer, not getGeometryPage, so that a plain page standing for the class
// is refreshed as well.
void ParametersPropertySheet::updateGeometryPage() {
    if (ParametersPropertyPage* page = getPage(PageClass::GEOMETRY)) {
        page->updateControls();
    }
}

// Changes are noted in two places, the sheet's own flag and the geometry page's two flags; any one
// of them is enough.
bool ParametersPropertySheet::isGeometryModified() const {
    const GeometryPropertyPage* page = getGeometryPage();
    return geometryModified_ || (page != nullptr && (page->surfacesModified || page->boundariesModified));
}

// Searches from the last tab down, so a repeated key picks the same tab as in prepare. The test
// runs before the decrement: three tabs are visited as 2, 1, 0, and an empty list not at all. An
// unknown key changes nothing.
void ParametersPropertySheet::selectPage(const std::u16string& key) {
    for (size_t i = sectionKeys_.size(); i-- > 0;) {
        if (sectionKeys_[i] == key) {
            activeIndex_ = static_cast<int32_t>(i);
            SetActivePage(activeIndex_);
            return;
        }
    }
}

// Only records the choice; the working set stays as it is, and holderModified_ marks that a holder
// was chosen at all.
void ParametersPropertySheet::chooseHolder(const HolderSpecification& holder, uint32_t slot) {
    holder_ = holder;
    holderSlot_ = slot;
    holderModified_ = true;
}

// An index outside the tabs falls back to GENERATION, a section for which resetActivePage does
// nothing.
Section ParametersPropertySheet::getActiveSection() const {
    const int32_t index = m_hWnd != nullptr ? GetActiveIndex() : activeIndex_;
    return index >= 0 && index < static_cast<int32_t>(sections_.size())
               ? sections_[static_cast<size_t>(index)]
               : Section::GENERATION;
}

// ---- refreshing the pages ----

void ParametersPropertySheet::updateAllPages() {
    if (m_hWnd == nullptr) {
        return;
    }
    // The resets of the whole set reach the sheet's own box too.
    if (generateToolpath_.m_hWnd != nullptr) {
        // The box belongs to the sheet and not to a page, so the loop below would miss it after a
        // reset has changed secondOption.
        generateToolpath_.SetCheck(working_.secondOption ? 1 : 0);
    }
    for (const std::shared_ptr<ParametersPropertyPage>& page : pages_) {
        // The generation page is passed over here, as in updatePages and applyTexts.
        if (page != nullptr && page->getPageClass() != PageClass::GENERATION) {
            page->updateControls();
        }
    }
}

// Shows again the pages whose class belongs to the group. A group without a page in this sheet is
// no error; nothing happens.
void ParametersPropertySheet::updatePages(PageGroup group) {
    for (const std::shared_ptr<ParametersPropertyPage>& page : pages_) {
        if (page != nullptr && getPageClassInfo(page->getPageClass()).group == group &&
            page->getPageClass() != PageClass::GENERATION) {
            page->updateControls();
        }
    }
}

void ParametersPropertySheet::updateStrategyPages() { updatePages(PageGroup::STRATEGY); }

// A new tool: the linking pages, and the parallel roughing page, which shows
// what follows from the tool as they do.
void ParametersPropertySheet::updateLinkingPages() {
    updatePages(PageGroup::LINKING);
    if (ParametersPropertyPage* page = getPage(PageClass::PARALLEL_ROUGHING)) {
        page->updateControls();
    }
}

void ParametersPropertySheet::updateHolderPage() { updatePages(PageGroup::HOLDER); }

void ParametersPropertySheet::updateCyclePage() {
    if (ParametersPropertyPage* page = getPage(PageClass::DRILLING_CYCLE)) {
        page->updateControls();
    }
}

void ParametersPropertySheet::updateToolPage() {
    if (ParametersPropertyPage* page = getPage(PageClass::TOOL)) {
        page->updateControls();
    }
}

void ParametersPropertySheet::notifyToleranceChanged() {
    // The base's onToleranceChanged is empty, so a page that does not override it ignores the
    // call.
    if (ParametersPropertyPage* page = getPage(PageClass::TOOLPATH)) {
        page->onToleranceChanged();
    }
}

// ---- defaults ----

void ParametersPropertySheet::resetAllToDefaults() {
    // Read before the working set is replaced, since getStrategy looks it up there.
    const Strategy::Type strategy = getStrategy();
    Parameters defaults = loadDefaultParameters(strategy, unit_);
    // These four fields are carried over because the defaults would otherwise replace the
    // operation's own tool, slot, file name and title.
    defaults.tool = working_.tool;
    defaults.toolSlot = working_.toolSlot;
    defaults.nciFileName = working_.nciFileName;
    defaults.title = working_.title;
    defaults.addDefaults(strategy, unit_ == 0 ? UNIT_INCHES : UNIT_MILLIMETERS, false);
    // The new set is finished before it takes the old one's place, so an exception on the way
    // leaves the working set untouched. The pages are refreshed only afterwards, as they read
    // working_.
    working_ = std::move(defaults);
    updateAllPages();
}

void ParametersPropertySheet::resetAllToBuiltIn() {
    const Strategy::Type strategy = getStrategy();
    Parameters builtIn;
    // The fresh set holds no strategy yet. Without this line getStrategy could not find it once
    // the set has become working_.
    builtIn.set(ParameterID::STRATEGY, static_cast<int32_t>(strategy));
    builtIn.tool = working_.tool;
    builtIn.toolSlot = working_.toolSlot;
    builtIn.nciFileName = working_.nciFileName;
    builtIn.title = working_.title;
    builtIn.addDefaults(strategy, unit_ == 0 ? UNIT_INCHES : UNIT_MILLIMETERS, true);
    working_ = std::move(builtIn);
    updateAllPages();
}

// Resets the values of one group and leaves the other pages' values alone. The OPERATION group is
// kept in plain fields of the set and is set field by field; the other groups are merged in from
// getGroupDefaults. NONE changes no value, yet updatePages still runs for it.
void ParametersPropertySheet::resetPageToBuiltIn(PageGroup group) {
    if (group == PageGroup::OPERATION) {
        working_.comment = u"QOR";
        // The program number and the sequence values come from the host as it stands now, so two
        // resets can give different numbers.
        working_.programNumber = MasterCam::getProgramNumber();
        working_.sequenceStart = MasterCam::getSequenceStart();
        working_.sequenceIncrement = MasterCam::getSequenceIncrement();
        working_.batch = false;
        // All three views go back to a default-constructed origin and matrix.
        for (Parameters::View* view : {&working_.workView, &working_.toolView, &working_.constructionView}) {
            view->origin = Vector3D();
            view->matrix = Matrix3x3();
        }
        working_.workOffset = -1;
    } else if (group != PageGroup::NONE) {
        working_.merge(getGroupDefaults(group, getStrategy(), unit_), true);
    }
    updatePages(group);
}

// Handles the Reset button: takes the active page's parameters from the stored defaults, where
// resetPageToBuiltIn uses the built-in ones.
void ParametersPropertySheet::resetActivePage() {
    const Section section = getActiveSection();
    if (readOnly_ || section == Section::GENERATION) {
        return;
    }
    if (owner_ == nullptr) {
        throw NullPointerException();
    }
    PageGroup group = PageGroup::NONE;
    // The tab is known only by its section, so the group is looked up through the page that has
    // that section. Should several pages share it, the one with the highest page class decides.
    for (const std::shared_ptr<ParametersPropertyPage>& page : pages_) {
        if (page != nullptr && getPageClassInfo(page->getPageClass()).section == section) {
            group = getPageClassInfo(page->getPageClass()).group;
        }
    }
    if (section == Section::TOOL || section == Section::HOLDER) {
        // Nothing is copied for these: only their page is shown again.
        getPage(section == Section::TOOL ? PageClass::TOOL : PageClass::HOLDER)->updateControls();
        return;
    }
    // Works on the group alone, so edits made on other pages survive, unlike in
    // resetAllToDefaults, which replaces the whole set.
    copyPageParameters(group, working_, loadDefaultParameters(getStrategy(), unit_), unit_);
    updatePages(group);
}

// ---- window ----

bool ParametersPropertySheet::hasWindow() const { return m_hWnd != nullptr && ui::isWindow(m_hWnd); }

// Brings back a sheet that OnSysCommand has hidden, on minimizing or on closing during a
// generation, and moves it to the top without changing its place or size.
void ParametersPropertySheet::raise() {
    if (!hasWindow()) {
        return;
    }
    ShowWindow(ui::SW_SHOWNORMAL);
    ui::setWindowPos(m_hWnd, ui::kTop, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
}

// Without a window every thread passes, because threadId_ is recorded only in OnInitDialog and
// means nothing before.
bool ParametersPropertySheet::isSheetThread() const {
    return m_hWnd == nullptr || platform::currentThreadId() == threadId_;
}

bool ParametersPropertySheet::OnInitDialog() {
    // Recorded before anything else: the window already exists, so isSheetThread compares against
    // this value from now on.
    threadId_ = platform::currentThreadId();
    PropertySheetX::OnInitDialog();
    if (GenerationPropertyPage* page = getGenerationPage()) {
        page->setCloseOnCompletion(SheetProgress::isCloseOnCompletionStored());
    }
    if (const ui::WindowHandle tab = GetTabControl()) {
        // The flag is added to the style read from the control, so the styles it was created with
        // are kept.
        ui::setWindowLongPtr(tab, ui::GWL_STYLE, ui::getWindowLongPtr(tab, ui::GWL_STYLE) | ui::TCS_HOTTRACK);
    }
    const ui::WindowHandle ok = ui::getDlgItem(m_hWnd, ui::IDOK);
    // Viewing and generation have nothing to accept. The button is disabled as well as hidden,
    // since a hidden button that is still enabled could be pressed by the keyboard.
    if (mode_ != MODE_EDIT && ok != nullptr) {
        ui::enableWindow(ok, false);
        ui::showWindow(ok, ui::SW_HIDE);
    }
    if (mode_ == MODE_EDIT) {
        createEditControls();
    }
    // The version link is made for editing and viewing only. It stands above the Help button, at
    // the height of the tab strip.
    if (mode_ != MODE_GENERATION) {
        const ui::WindowHandle help = ui::getDlgItem(m_hWnd, HELP);
        const ui::WindowHandle tab = GetTabControl();
        if (help != nullptr && tab != nullptr) {
            const ui::Rect helpRect = childRect(m_hWnd, help);
            const ui::Rect tabRect = childRect(m_hWnd, tab);
            // No lower than the tab strip, so that the page's frame stays whole.
            ui::Rect item;
            ui::sendMessage(tab, ui::TCM_GETITEMRECT, 0, reinterpret_cast<ui::LParam>(&item));
            // The link is as high as Help but ends 3 pixels above the bottom of the tabs: with
            // Help 23 high and a tab bottom of 22 the height is min(23, 19) = 19.
            const int32_t height = std::min(helpRect.bottom - helpRect.top, item.bottom - 3);
            const ui::Rect place{helpRect.left, tabRect.top, helpRect.right, tabRect.top + height};
            link_.clickOnly = true;
            // Visited and unvisited colours are the same, so the link looks no different after a
            // click.
            link_.linkColour = LINK_COLOUR;
            link_.visitedColour = LINK_COLOUR;
            link_.hoverColour = LINK_HOT_COLOUR;
            link_.visitedHoverColour = LINK_HOT_COLOUR;
            link_.url = Product::getDownloadUrl();
            link_.Create(u"Static", u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_RIGHT | ui::SS_NOTIFY, place,
                         this, NEW_VERSION);
            // A new control starts with the system font; it is given the sheet's font so that it
            // matches the other texts.
            link_.SendMessage(ui::WM_SETFONT, SendMessage(ui::WM_GETFONT), 0);
            // Over the empty end of the tab strip.
            ui::setWindowPos(link_.m_hWnd, ui::kTop, 0, 0, 0, 0,
                             ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
        }
    }
    // The order matters: addTabToolTips gives up while the sheet has no tooltip control, and
    // applyTexts writes to the buttons and the link created above, which are still empty.
    enableDialogToolTips(*this);
    addTabToolTips();
    applyTexts();
    if (mode_ == MODE_EDIT) {
        remindOfUpdates();
    }
    if (mode_ == MODE_GENERATION) {
        // Started last, when the window and its pages are complete, so that no tick finds them
        // half built.
        progress_.startRefreshTimer();
    }
    // True leaves it to the dialog manager to set the first focus.
    return true;
}

// Adds Reset, the "Generate toolpath" box and, if wanted, Generate to the row of the OK button.
// When OK or the tab control is missing none of them is made, which is why other functions test
// their window handles first.
void ParametersPropertySheet::createEditControls() {
    const ui::WindowHandle ok = ui::getDlgItem(m_hWnd, ui::IDOK);
    const ui::WindowHandle tab = GetTabControl();
    if (ok == nullptr || tab == nullptr) {
        return;
    }
    // The parameters can be accepted only while the working set's slot holds an existing tool; the
    // same test governs Generate below.
    ui::enableWindow(ok, Tool::exists(working_.toolSlot));
    const ui::Rect okRect = childRect(m_hWnd, ok);
    const int32_t left = childRect(m_hWnd, tab).left;
    // Reset starts at the tab control's left edge and is as wide as OK: with the tabs at 7 and OK
    // from 400 to 475 it runs from 7 to 82.
    const ui::Rect resetPlace{left, okRect.top, left + okRect.right - okRect.left, okRect.bottom};
    const ui::LParam font = static_cast<ui::LParam>(SendMessage(ui::WM_GETFONT));
    reset_.Create(u"Button", u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_PUSHBUTTON,
                  resetPlace, this, RESET);
    reset_.SendMessage(ui::WM_SETFONT, static_cast<ui::WParam>(font), 0);
    // A provisional place that ends at OK's left edge; fitGenerateToolpath widens it once the text
    // is known.
    const ui::Rect checkPlace{okRect.left - CHECK_BOX_WIDTH, okRect.top, okRect.left, okRect.bottom};
    generateToolpath_.Create(u"Button", u"",
                             ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_AUTOCHECKBOX, checkPlace,
                             this, GENERATE_TOOLPATH);
    generateToolpath_.SendMessage(ui::WM_SETFONT, static_cast<ui::WParam>(font), 0);
    generateToolpath_.SetCheck(working_.secondOption ? 1 : 0);
    if (showGenerationButton_) {
        // Left of the check box, as wide as OK.
        const int32_t width = okRect.right - okRect.left;
        // With OK from 400 to 475 the box runs from 280 to 400, which puts Generate from 201 to
        // 276, leaving a gap of 4.
        const ui::Rect place{checkPlace.left - width - 4, okRect.top, checkPlace.left - 4, okRect.bottom};
        generate_.Create(u"Button", u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_PUSHBUTTON,
                         place, this, GENERATE);
        generate_.SendMessage(ui::WM_SETFONT, static_cast<ui::WParam>(font), 0);
        generate_.EnableWindow(Tool::exists(working_.toolSlot));
    }
    // Tab walks the bottom row as it stands, left to right: Reset,
    // Generate, the box, then OK, Cancel and Help.
    ui::WindowHandle previous = ui::getWindow(ok, ui::GW_HWNDPREV);
    // Tab order follows the stacking order. Each control is put directly behind the one before it,
    // beginning with whatever precedes OK, so all of them end up in front of OK. Generate is
    // skipped when it was not made.
    for (const ui::WindowHandle control : {reset_.m_hWnd, generate_.m_hWnd, generateToolpath_.m_hWnd}) {
        if (control == nullptr) {
            continue;
        }
        ui::setWindowPos(control, previous != nullptr ? previous : ui::kTop, 0, 0, 0, 0,
                         ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
        previous = control;
    }
}

// Sizes the box to its translated text and moves Generate along with it, keeping both between
// Reset and OK.
void ParametersPropertySheet::fitGenerateToolpath() {
    const ui::WindowHandle ok = ui::getDlgItem(m_hWnd, ui::IDOK);
    if (generateToolpath_.m_hWnd == nullptr || ok == nullptr) {
        return;
    }
    const ui::DeviceContextHandle dc = ui::getDC(generateToolpath_.m_hWnd);
    const auto font = reinterpret_cast<ui::GdiObject>(generateToolpath_.SendMessage(ui::WM_GETFONT));
    // A null font means that the control uses the system font; the device context then keeps the
    // font it has.
    const ui::GdiObject previous = font != nullptr ? ui::selectObject(dc, font) : nullptr;
    ui::Size text;
    ui::getTextExtentPoint32(dc, getMessageText(SHEET_TEXT_GENERATE_TOOLPATH), text);
    // The old font is put back before the context is released, so that the control's font is not
    // left selected in it.
    if (previous != nullptr) {
        ui::selectObject(dc, previous);
    }
    ui::releaseDC(generateToolpath_.m_hWnd, dc);
    // The box and its gap before the text, and a little room after it.
    constexpr int32_t MARK_ROOM = 17 + 4;
    const ui::Rect okRect = childRect(m_hWnd, ok);
    const int32_t gap = 4;
    // Includes the gap to the box, which is taken off again where Generate is placed; 0 without
    // the button.
    const int32_t generateWidth =
        generate_.m_hWnd != nullptr ? childRect(m_hWnd, generate_.m_hWnd).width() + gap : 0;
    const int32_t leftmost = reset_.m_hWnd != nullptr ? childRect(m_hWnd, reset_.m_hWnd).right + 2 * gap : 0;
    // With a text of 150, OK at 400, Generate 75 wide and Reset ending at 82, the limit is 400 -
    // 79 - 90 = 231 and the width 150 + 21 = 171, so the box starts at 229 and Generate at 150.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const int32_t width = std::clamp(text.cx + MARK_ROOM, CHECK_BOX_WIDTH,
                                     std::max(CHECK_BOX_WIDTH, okRect.left - generateWidth - leftmost));
    const int32_t left = okRect.left - width;
    ui::setWindowPos(generateToolpath_.m_hWnd, nullptr, left, okRect.top, width, okRect.height(),
                     ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    if (generate_.m_hWnd != nullptr) {
        ui::setWindowPos(generate_.m_hWnd, nullptr, left - generateWidth, okRect.top, generateWidth - gap,
                         okRect.height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    }
}

void ParametersPropertySheet::addTabToolTips() {
    const ui::WindowHandle tab = GetTabControl();
    if (tab == nullptr || GetToolTips() == nullptr) {
        return;
    }
    // The tab control keeps a tool over each tab in the sheet's tooltip; their
    // requests come to the sheet with the tab's index (onToolTipText).
    ui::sendMessage(tab, ui::TCM_SETTOOLTIPS, reinterpret_cast<ui::WParam>(GetToolTips()), 0);
}

// Stretches the link leftwards to the last tab when its text fits there and hides it otherwise. It
// measures the text and the tabs as they are now, so both have to be set before the call.
void ParametersPropertySheet::placeVersionLink() {
    const ui::WindowHandle tab = GetTabControl();
    if (link_.m_hWnd == nullptr || tab == nullptr) {
        return;
    }
    // The room runs from the last tab to the link's right edge; none when the
    // tabs overflow and the row's arrows stand at its end.
    ui::Rect place = childRect(m_hWnd, link_.m_hWnd);
    const ui::Rect tabRect = childRect(m_hWnd, tab);
    // Stays the start of the room when there are no tabs or the last tab's rectangle cannot be
    // had.
    int32_t left = tabRect.left;
    const auto count = ui::sendMessage(tab, ui::TCM_GETITEMCOUNT);
    ui::Rect last;
    if (count > 0 && ui::sendMessage(tab, ui::TCM_GETITEMRECT, static_cast<ui::WParam>(count - 1),
                                     reinterpret_cast<ui::LParam>(&last)) != 0) {
        // Tab rectangles are relative to the tab control, hence the offset: a control at 6 whose
        // last tab ends at 300 gives 6 + 300 + 4 = 310.
        left = tabRect.left + last.right + 4;
    }
    ui::Rect back;
    ui::Rect forward;
    const bool arrows = ui::getTabScrollArrows(tab, back, forward);
    const ui::DeviceContextHandle dc = ui::getDC(link_.m_hWnd);
    const auto font = reinterpret_cast<ui::GdiObject>(link_.SendMessage(ui::WM_GETFONT));
    const ui::GdiObject previous = font != nullptr ? ui::selectObject(dc, font) : nullptr;
    ui::Size text;
    ui::getTextExtentPoint32(dc, link_.GetWindowText(), text);
    if (previous != nullptr) {
        ui::selectObject(dc, previous);
    }
    ui::releaseDC(link_.m_hWnd, dc);
    const bool room = !arrows && place.right - left >= text.cx + 2;
    if (room) {
        // Only the left edge moves. The right edge stays where OnInitDialog put it, so a later
        // call measures the same room even after the link was made wider or narrower.
        place.left = left;
        ui::setWindowPos(link_.m_hWnd, ui::kTop, place.left, place.top, place.width(), place.height(),
                         ui::SWP_NOACTIVATE);
    }
    ui::showWindow(link_.m_hWnd, room ? ui::SW_SHOW : ui::SW_HIDE);
}

// Asks for a reminder when a newer build is already known and the chosen period has passed since
// the last check. It compares stored values only.
void ParametersPropertySheet::remindOfUpdates() {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                        RegistryKey::kWrite, RegistryKey::kDefaultView);
    const int32_t now = hoursNow();
    const Validified<uint32_t> attempt = key.getInteger(std::u16string(LAST_CHECK_ATTEMPT));
    // After an attempt in hour 100, hours 101 and 102 return here and hour 103 goes on. A missing
    // value counts as 0 and so does not hold the check back. The sum is 64-bit, so a large stored
    // number cannot wrap around.
    if (static_cast<int64_t>(attempt.isValid() ? *attempt : 0) + 2 >= now) {
        return;
    }
    // Written before the option is looked at, so the attempt counts even when reminders are
    // switched off.
    key.setInteger(std::u16string(LAST_CHECK_ATTEMPT), static_cast<uint32_t>(now));
    const Validified<uint32_t> last = key.getInteger(std::u16string(LAST_CHECK));
    int64_t period = 0;
    // The period in hours: a day, a week or 210 days. Any other setting means no reminder.
    switch (Options::options().get(&Options::Values::checkUpdates)) {
        case 1:
            period = 24;
            break;
        case 2:
            period = 168;
            break;
        case 3:
            period = 5040;
            break;
        default:
            return;
    }
    // The comparison is strict: with a last check in hour 1000 and a period of 24, hour 1025 is
    // the first to pass.
    if (static_cast<int64_t>(last.isValid() ? *last : 0) + period < now &&
        getLatestKnownBuild() > Product::getVersionBuild()) {
        // Posted and not sent, so it is taken from the queue only after OnInitDialog has returned.
        PostMessage(ui::WM_SYSCOMMAND, UPDATE_REMINDER);
    }
}

// Builds the system menu anew in the current locale. Emptying it first keeps the items from piling
// up, as this runs on every change of locale.
void ParametersPropertySheet::localizeSystemMenu() {
    const ui::MenuHandle menu = ui::getSystemMenu(m_hWnd, false);
    if (menu == nullptr) {
        return;
    }
    while (ui::getMenuItemCount(menu) > 0) {
        // Removing position 0 moves the rest up, so the same position is used until the menu is
        // empty.
        ui::removeMenu(menu, 0, ui::MF_BYPOSITION);
    }
    ui::appendMenu(menu, ui::MF_STRING, ui::SC_MOVE, getMessageText(SHEET_MENU_MOVE).c_str());
    ui::appendMenu(menu, ui::MF_STRING, ui::SC_CLOSE, getMessageText(SHEET_MENU_CLOSE).c_str());
    // Matches Create, which gives the minimize box to modeless sheets.
    if (modeless_) {
        ui::appendMenu(menu, ui::MF_STRING, ui::SC_MINIMIZE, getMessageText(SHEET_MENU_MINIMIZE).c_str());
        ui::appendMenu(menu, ui::MF_STRING, ui::SC_RESTORE, getMessageText(SHEET_MENU_RESTORE).c_str());
    }
}

// Sets every text the sheet shows. It runs at the end of OnInitDialog and again on each change of
// locale, so it must be repeatable and cope with controls that were not made for the mode.
void ParametersPropertySheet::applyTexts() {
    if (!hasWindow()) {
        return;
    }
    updateTitle();
    const bool drilling = getPage(PageClass::DRILLING) != nullptr;
    for (size_t i = 0; i < sections_.size(); ++i) {
        setTabText(static_cast<int32_t>(i), getTabTitle(sections_[i], drilling));
    }
    for (const std::shared_ptr<ParametersPropertyPage>& page : pages_) {
        if (page != nullptr && page->getPageClass() != PageClass::GENERATION) {
            page->localize();
        }
    }
    if (generateToolpath_.m_hWnd != nullptr) {
        generateToolpath_.SetWindowText(getMessageText(SHEET_TEXT_GENERATE_TOOLPATH));
    }
    if (generate_.m_hWnd != nullptr) {
        generate_.SetWindowText(getMessageText(SHEET_TEXT_GENERATE));
    }
    // Needed after each relabelling, since a translation can be longer or shorter than the text
    // before it.
    fitGenerateToolpath();
    if (reset_.m_hWnd != nullptr) {
        reset_.SetWindowText(getMessageText(SHEET_TEXT_RESET));
    }
    if (link_.m_hWnd != nullptr) {
        link_.SetWindowText(getLatestKnownBuild() > Product::getVersionBuild()
                                ? getMessageText(SHEET_TEXT_NEW_VERSION)
                                : Product::getVersionText());
    }
    // Comes after the tab titles and the link's own text are set, because it measures both.
    placeVersionLink();
    if (mode_ == MODE_EDIT) {
        setItemText(ui::IDOK, getMessageText(SHEET_TEXT_ACCEPT));
        setItemText(ui::IDCANCEL, getMessageText(SHEET_TEXT_CANCEL));
    } else if (mode_ == MODE_VIEW || progress_.isFinished()) {
        setItemText(ui::IDCANCEL, getMessageText(SHEET_TEXT_CLOSE));
    } else {
        setItemText(ui::IDCANCEL, getMessageText(SHEET_TEXT_ABORT));
    }
    setItemText(HELP, getMessageText(SHEET_TEXT_HELP));
    localizeSystemMenu();
    addTabToolTips();
}

void ParametersPropertySheet::localeChanged(Locale* const&) { applyTexts(); }

void ParametersPropertySheet::updateTitle() {
    std::u16string title;
    // Index 0 means no number: index 12 gives "12 - " and the strategy's name, index 0 the name
    // alone.
    if (operationIndex_ != 0) {
        title = toText(operationIndex_) + u" - ";
    }
    setTitle(title + getStrategyDisplayName(getStrategy()));
}

// One lookup serves both controls and tabs: ids that the switch does not know are tried as a tab's
// page command id. No value is returned when tooltips are unwanted or the id has no text.
std::optional<std::u16string> ParametersPropertySheet::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    const auto tip = [](const Message& text) {
        // Announces the text's id before translating it, so that listeners learn which message is
        // being shown.
        notifyMessageRequested(text.getId());
        return getMessageText(text);
    };
    switch (controlId) {
        case ui::IDOK:
            return tip(SHEET_TIP_ACCEPT);
        case ui::IDCANCEL:
            if (mode_ == MODE_EDIT) {
                return tip(SHEET_TIP_CANCEL_EDIT);
            }
            // Follows the same condition as the button's label in applyTexts and its action in
            // onCancel; the three have to change together.
            return tip(mode_ == MODE_VIEW || progress_.isFinished() ? SHEET_TIP_CLOSE : SHEET_TIP_ABORT);
        case HELP:
            return tip(SHEET_TIP_HELP);
        case RESET:
            return tip(SHEET_TIP_RESET);
        case NEW_VERSION:
            return tip(getLatestKnownBuild() > Product::getVersionBuild() ? SHEET_TIP_NEWER_VERSION
                                                                          : SHEET_TIP_CURRENT_VERSION);
        case GENERATE:
            return tip(SHEET_TIP_GENERATE);
        case UNIT:
            return tip(SHEET_TIP_PARAMETER_UNIT);
        case GENERATE_TOOLPATH:
            return tip(SHEET_TIP_GENERATE_TOOLPATH);
        default:
            break;
    }
    std::u16string tab = getTabToolTip(controlId);
    if (!tab.empty()) {
        return tab;
    }
    return std::nullopt;
}

bool ParametersPropertySheet::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    if (GetToolTips() != nullptr) {
        // Limits the width to 250 pixels. Without a limit a tooltip stays on one line, however
        // long, and the text for Cancel would run far across the screen.
        ui::sendMessage(GetToolTips(), ui::TTM_SETMAXTIPWIDTH, 0, 250);
    }
    // A negative index means that the request is not for a tab but for a control, whose id is then
    // read from the header.
    const int32_t tab = ui::toolTipTab(GetTabControl(), header);
    if (tab >= 0) {
        return answerToolTip(header, getToolTipText(getPageCommandId(tab)));
    }
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

// ---- commands ----

bool ParametersPropertySheet::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    // The low word is the command's id; the notification code in the high word is not looked at.
    switch (ui::loWord(wParam)) {
        case ui::IDCANCEL:
            onCancel();
            return true;
        case HELP:
            if (!openInBrowser(Product::getWebSite() + HELP_PATH)) {
                showHostMessage(getMessageText(SHEET_NO_BROWSER), getMessageText(SHEET_HELP_CAPTION));
            }
            return true;
        case RESET:
            resetActivePage();
            return true;
        case NEW_VERSION:
            if (!openInBrowser(Product::getDownloadUrl())) {
                mfcutil::widgets::showErrorMessage(nullptr, getMessageText(SHEET_HELP_CAPTION),
                                                   getMessageText(SHEET_NO_BROWSER));
            }
            return true;
        case GENERATE:
            // Only a modal sheet has a dialog loop to end. DoModal passes RESULT_GENERATE on to
            // its caller.
            if (mode_ == MODE_EDIT && !modeless_) {
                ui::endDialog(m_hWnd, RESULT_GENERATE);
            }
            return true;
        case GENERATE_TOOLPATH:
            // What the box shows, not a flip: it may have been set from the set.
            if (!readOnly_) {
                // The case ends with break and not with a return, so the base class still gets the
                // command.
                working_.secondOption = generateToolpath_.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED);
            }
            break;
        // These two ids are not buttons: they report progress of the generation as commands and
        // are handed on.
        case GenerationDisplay::STATUS_CHANGED:
            progress_.onStatusChanged();
            return true;
        case GenerationDisplay::GENERATION_FINISHED:
            progress_.onGenerationFinished();
            return true;
        default:
            break;
    }
    return PropertySheetX::OnCommand(wParam, lParam);
}

// Cancel means closing when viewing, closing or asking to abort during generation, and the base's
// own cancelling when editing.
void ParametersPropertySheet::onCancel() {
    switch (mode_) {
        case MODE_VIEW:
            closeWindow();
            break;
        case MODE_GENERATION:
            if (progress_.isFinished()) {
                // Both marks are set before closeWindow, since the window is gone afterwards.
                closed_ = true;
                progress_.markClosed();
                closeWindow();
                break;
            }
            if (mfcutil::widgets::askQuestion(
                    m_hWnd, getMessageText(SHEET_ABORT_CAPTION), getMessageText(SHEET_ABORT_QUESTION),
                    mfcutil::widgets::QuestionButtons::YesNo) == mfcutil::widgets::QuestionAnswer::Yes) {
                // The button is disabled so that the abort is requested once. The window stays
                // open here; it is closed by a further command after the run has finished.
                if (const ui::WindowHandle cancel = ui::getDlgItem(m_hWnd, ui::IDCANCEL)) {
                    ui::enableWindow(cancel, false);
                }
                progress_.abort();
            }
            break;
        default:
            OnSheetCancel();
            break;
    }
}

// A modeless window is destroyed directly. A modal one has to be ended with endDialog, or its
// DoModal would not return in the regular way.
void ParametersPropertySheet::closeWindow() {
    if (modeless_) {
        OnClose();
        DestroyWindow();
    } else {
        ui::endDialog(m_hWnd, RESULT_CANCEL);
    }
}

bool ParametersPropertySheet::OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) {
    const auto* header = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    // Worked out before the base handles the message, but acted on afterwards: the base switches
    // the page, so GetActiveIndex gives the new tab only then.
    const bool selected =
        header != nullptr && header->windowFrom == GetTabControl() && header->code == ui::TCN_SELCHANGE;
    const bool handled = PropertySheetX::OnNotify(wParam, lParam, result);
    if (selected) {
        activeIndex_ = GetActiveIndex();
        if (mode_ == MODE_EDIT && reset_.m_hWnd != nullptr) {
            reset_.EnableWindow(true);
        }
    }
    return handled;
}

// The window the sheet belongs to: its owner, else the host's main window.
ui::WindowHandle ParametersPropertySheet::parentWindow() const {
    if (const ui::WindowHandle owner = ui::getWindow(m_hWnd, ui::GW_OWNER)) {
        return owner;
    }
    return MasterCam::getMainWindowHandle();
}

void ParametersPropertySheet::OnShowWindow(bool show, uint32_t status) {
    constexpr uint32_t FIRST_SHOWING = 3;
    // A modal sheet holds its parent back from its first showing until it closes.
    if (show && !shownOnce_) {
        // Keeps later showings, for example by raise, from disabling the parent again; OnDestroy
        // clears it for the next opening.
        shownOnce_ = true;
        const ui::WindowHandle parent = parentWindow();
        // A parent that is already disabled is not remembered, so OnDestroy enables only what this
        // sheet has disabled itself.
        if (!modeless_ && parent != nullptr && ui::isWindowEnabled(parent)) {
            ui::enableWindow(parent, false);
            disabledParent_ = parent;
        }
    }
    if (status == FIRST_SHOWING) {
        ui::setFocus(m_hWnd);
    }
    Default();
}

void ParametersPropertySheet::OnSysCommand(uint32_t command, ui::LParam) {
    // Windows uses the low four bits of the command internally, so they are masked off: 0xF012
    // becomes 0xF010, which is SC_MOVE.
    switch (command & 0xFFF0u) {
        case ui::SC_MINIMIZE: {
            const ApplicationContext* context = ApplicationContext::getInstance();
            if (context == nullptr) {
                throw NullPointerException();
            }
            // The main window is enabled before its window is minimized, because it may be
            // disabled for the sheet's sake and would otherwise not respond once restored. The
            // sheet itself is hidden, not minimized.
            MasterCam::enableMainWindow(true);
            if (const ui::WindowHandle parent = parentWindow()) {
                ui::showWindow(parent, ui::SW_MINIMIZE);
            }
            ShowWindow(ui::SW_HIDE);
            return;
        }
        case ui::SC_CLOSE:
            if (mode_ == MODE_VIEW) {
                onCancel();
                return;
            }
            if (mode_ == MODE_GENERATION) {
                if (progress_.isFinished()) {
                    progress_.markClosed();
                    closed_ = true;
                    closeWindow();
                } else {
                    // Closing the window during a run only hides it and the generation goes on;
                    // stopping it takes the Abort button. An editing sheet goes on to the default
                    // handling below.
                    ShowWindow(ui::SW_HIDE);
                }
                return;
            }
            break;
        default:
            break;
    }
    Default();
}

void ParametersPropertySheet::OnDestroy() {
    // Read while the tab control still exists; getActivePageKey and a later DoModal rely on it
    // once the window is gone.
    activeIndex_ = GetActiveIndex();
    // The parent is enabled before the window disappears, so that Windows can activate it again
    // and does not turn to another application's window.
    if (disabledParent_ != nullptr) {
        ui::enableWindow(disabledParent_, true);
        disabledParent_ = nullptr;
    }
    shownOnce_ = false;
    if (mode_ == MODE_GENERATION) {
        progress_.stopRefreshTimer();
    }
    // Calls posted but not run would be lost with the window: freed here.
    ui::Message pending;
    // The last argument, 1, removes each message from the queue, so the loop ends when no such
    // call is left. Synchronous calls are not touched: their records are not the sheet's to free.
    while (ui::peekMessage(pending, m_hWnd, kAsynchronousCallMessage, kAsynchronousCallMessage, 1)) {
        delete reinterpret_cast<UIThreadCall*>(pending.wParam);  // NOLINT(cppcoreguidelines-owning-memory)
    }
    Default();
}

// Sees messages before they are dispatched. Returning true ends their handling here; whatever
// leaves the switch by break goes on to the base class.
bool ParametersPropertySheet::PreTranslateMessage(ui::Message& message) {
    if (GetToolTips() != nullptr) {
        // The tooltip control follows the mouse through these relayed messages, so this comes
        // before any early return.
        ui::sendMessage(GetToolTips(), ui::TTM_RELAYEVENT, 0, reinterpret_cast<ui::LParam>(&message));
    }
    // A negative key state has its high bit set, which means that the key is down.
    const bool control = ui::getKeyState(ui::VK_CONTROL) < 0;
    const bool shift = ui::getKeyState(ui::VK_SHIFT) < 0;
    const bool alt = ui::getKeyState(ui::VK_MENU) < 0;
    switch (message.message) {
        case ui::WM_KEYDOWN:
            if (message.wParam == ui::VK_F11 && mode_ != MODE_GENERATION) {
                exportSetupSheet();
                return true;
            }
            if (message.wParam == ui::VK_RETURN && !control && !shift && !alt &&
                Options::options().get(&Options::Values::enterAsTab)) {
                // A copy of the message with Tab in place of Enter is offered to the sheet's
                // dialog handling. If it is not taken, the original Enter is handled as usual.
                ui::Message tab = message;
                tab.wParam = ui::VK_TAB;
                if (SendMessage(ui::PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<ui::LParam>(&tab)) != 0) {
                    return true;
                }
            }
            // Ctrl with Tab, Page Up or Page Down switches tabs inside the base class, so the
            // index and the Reset button are brought up to date here as OnNotify does after a
            // click.
            if (control && (message.wParam == ui::VK_TAB || message.wParam == ui::VK_PRIOR ||
                            message.wParam == ui::VK_NEXT)) {
                if (PropertySheetX::PreTranslateMessage(message)) {
                    activeIndex_ = GetActiveIndex();
                    if (mode_ == MODE_EDIT && reset_.m_hWnd != nullptr) {
                        reset_.EnableWindow(true);
                    }
                    return true;
                }
            }
            break;
        case ui::WM_SHOWWINDOW:
            if (message.wParam != 0 && mode_ == MODE_GENERATION) {
                MasterCam::enableMainWindow(false);
            }
            break;
        case ui::WM_SYSCHAR:
            // By the character itself: read as a virtual-key code letters never match.
            if (mfcutil::widgets::Dialog::isAltCharacter(message) &&
                mfcutil::widgets::Dialog::reachMnemonic(
                    m_hWnd, static_cast<char16_t>(message.wParam),
                    mfcutil::widgets::ApplicationDialog::cycleOnAccelerator())) {
                return true;
            }
            break;
        case ui::WM_SYSKEYDOWN:
            // Pressing a key with Alt down announces the text of the control under the mouse, as a
            // double click does below. The message is not used up and is still handled normally.
            if ((message.lParam & ALT_BIT) != 0) {
                if (const ui::WindowHandle child =
                        mfcutil::widgets::childWindowAtPoint(m_hWnd, message.point)) {
                    notifyTextSelected(ui::getWindowText(child));
                }
            }
            break;
        case ui::WM_LBUTTONDBLCLK:
            if (const ui::WindowHandle child = mfcutil::widgets::childWindowAtPoint(m_hWnd, message.point)) {
                notifyTextSelected(ui::getWindowText(child));
            }
            break;
        case kAsynchronousCallMessage:
            // Returning true keeps the message from being dispatched; otherwise the handler would
            // run a second time on a record it has already freed.
            if (message.window == m_hWnd) {
                onAsynchronousCall(message.wParam, message.lParam);
                return true;
            }
            break;
        default:
            break;
    }
    return PropertySheetX::PreTranslateMessage(message);
}

// Writes the operation's setup sheet as an HTML file to the temporary folder. The name holds the
// operation's index, such as sheet12.html, so each index has one file name.
void ParametersPropertySheet::exportSetupSheet() {
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throw NullPointerException();
    }
    const std::u16string folder = combinePath(context->getTemporaryFolder(), u"sheets");
    // Any answer but 0 is a failure. It is told by a beep at most, and only if the option asks for
    // it.
    if (createFolders(folder) != 0) {
        if (Options::options().get(&Options::Values::beepOnFailedAction)) {
            beep(1);
        }
        return;
    }
    SetupSheet sheet(combinePath(folder, u"sheet" + toText(operationIndex_) + u".html"), operationId_);
    const ui::CursorHandle previous = ui::setCursor(ui::loadCursor(ui::kCursorWait));
    const bool written = sheet.generate();
    // The cursor is restored before the result is examined, so that an error box does not appear
    // under the wait cursor.
    ui::setCursor(previous);
    if (!written) {
        const std::u16string error = sheet.getErrorText();
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(SHEET_SETUP_CAPTION),
                                           error.empty() ? getMessageText(SHEET_SETUP_FAILED) : error);
    }
}

// ---- generation ----

void ParametersPropertySheet::OnTimer(uintptr_t id) {
    // Ticks of other timers are ignored.
    if (id == SheetProgress::REFRESH_TIMER) {
        progress_.refresh();
    }
}

// The record belongs to the sender, which waits for this call and finds the answer in its result
// field; it must not be freed here.
ui::LResult ParametersPropertySheet::onSynchronousCall(ui::WParam wParam, ui::LParam) {
    if (auto* call = reinterpret_cast<UIThreadCall*>(wParam)) {
        call->result = progress_.invoke(call->command, call->arguments);
    }
    return 0;
}

ui::LResult ParametersPropertySheet::onAsynchronousCall(ui::WParam wParam, ui::LParam) {
    // The posted record is the sheet's: freed once run, also when invoke throws.
    std::unique_ptr<UIThreadCall> call(reinterpret_cast<UIThreadCall*>(wParam));
    if (call != nullptr) {
        // Nobody waits for a posted call, so what invoke returns is dropped.
        progress_.invoke(call->command, call->arguments);
    }
    return 0;
}
