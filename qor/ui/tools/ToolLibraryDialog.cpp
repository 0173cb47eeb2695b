/*
 * Drives a modal window that lists the tools of a working copy of the tool library, shows the
 * current tool's properties beside them and optionally draws the tool. Both lists hold callback
 * texts, so their cells are produced on demand from `library` by the display-info handlers, and a
 * changed tool needs a redraw rather than new cell texts. Selection flows from the list's change
 * notification through setCurrentIndex to updateCurrentTool, which refreshes the parameter list
 * and the drawing. On closing, unsaved changes are settled first: Yes saves the file and copies
 * the working copy to the shared library, No does the reverse copy, and Cancel keeps the window
 * open.
 */
#include "qor/ui/tools/ToolLibraryDialog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/Format.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "mfcutil/widgets/ToolTip.h"
#include "mfcutil/widgets/TrackingToolTip.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/SettingsStartup.h"
#include "qor/tools/ToolPropertyTexts.h"
#include "qor/ui/tools/ToolLibraryHooks.h"

namespace ui = platform::ui;
using mfcutil::widgets::QuestionAnswer;

namespace {

constexpr Message toolLibraryCaption("Tool library");
constexpr Message acceptLabel("Accept");
constexpr Message cancelLabel("Cancel");
constexpr Message closeLabel("Close");
constexpr Message nameHeader("Name");
constexpr Message valueHeader("Value");
constexpr Message numberHeader("Number");
constexpr Message typeHeader("Type");
constexpr Message diameterHeader("Diameter");
constexpr Message cornerRadiusHeader("Corner radius");
constexpr Message taperAngleHeader("Taper angle");
constexpr Message descriptionHeader("Description");
constexpr Message manufacturerHeader("Manufacturer");
constexpr Message productIdHeader("Product id");
constexpr Message parametersTip("The parameters of the current tool.");
constexpr Message drawingTip("Visualization of the current tool.");
constexpr Message toolsTip("The tools of the library.");
constexpr Message saveQuestion("Do you want to save the changes?");
constexpr Message exportFailed("Failed to export tool library to '%1'.");

// The tool list's columns: header, width and the property each shows.
struct ToolColumn {
    // A reference, so the message has to outlive the table; the header constants above have static
    // storage and do.
    const Message& header;
    int32_t width;
    uint32_t property;
};
// The position in this array is the column index in the list control, and onGetToolDisplayInfo
// uses it to look up the property. Inserting or moving an entry therefore shifts header, width and
// content together.
const std::array<ToolColumn, 8> toolColumns{{
    {numberHeader, 75, 8},
    {typeHeader, 100, 1},
    {diameterHeader, 100, 11},
    {cornerRadiusHeader, 100, 13},
    {taperAngleHeader, 100, 14},
    {descriptionHeader, 100, 3},
    {manufacturerHeader, 100, 4},
    {productIdHeader, 100, 5},
}};
constexpr int32_t kParameterColumnWidth = 80;
// Smallest size the user may drag the dialog to, in pixels.
constexpr int32_t kMinimumWidth = 448;
constexpr int32_t kMinimumHeight = 384;
constexpr int32_t kMargin = 5;

// Copies the text into the list's buffer, cut to its size.
void fillDisplayText(ui::ListItem& item, const std::u16string& text) {
    // The list states in the mask what it wants and supplies the buffer itself. Ruling out a size
    // of zero or less matters because textMax - 1 would otherwise turn into a huge unsigned length
    // below.
    if ((item.mask & ui::LVIF_TEXT) == 0 || item.text == nullptr || item.textMax <= 0) {
        return;
    }
    // One character is kept for the terminator: with textMax 10 and a text of 14 characters, 9 are
    // copied and the zero goes to index 9.
    const size_t n = std::min(text.size(), static_cast<size_t>(item.textMax - 1));
    text.copy(item.text, n);
    item.text[n] = 0;
}

// The window's rectangle in the client coordinates of its parent.
ui::Rect rectInParent(ui::WindowHandle window, ui::WindowHandle parent) {
    ui::Rect rect;
    ui::getWindowRect(window, rect);
    ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // A null source window means screen coordinates, which is what getWindowRect delivers, while
    // moveWindow on a child expects the parent's client coordinates.
    ui::mapWindowPoints(nullptr, parent, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Any nonzero number counts as true; the fallback applies when getInteger yields no valid value.
bool readFlag(const RegistryKey& key, const std::u16string& name, bool fallback) {
    const Validified<uint32_t> value = key.getInteger(name);
    return value.isValid() ? *value != 0 : fallback;
}

}  // namespace

// The tooltip handler is mapped for the full id range because a tooltip may send a window handle
// in place of a control id; getToolTipText sorts that out. The list handlers are bound to one
// control id each.
BEGIN_MESSAGE_MAP(ToolLibraryDialog, mfcutil::widgets::ApplicationDialog)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, &ToolLibraryDialog::onToolTipNeedText)
ON_NOTIFY(ui::NM_DBLCLK, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onDoubleClick)
ON_NOTIFY(ui::NM_RCLICK, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onRightClick)
ON_WM_SIZE()
ON_MESSAGE(ui::WM_GETMINMAXINFO, &ToolLibraryDialog::onGetMinMaxInfo)
ON_NOTIFY(ui::LVN_GETDISPINFOW, ToolLibraryDialog::PARAMETER_LIST,
          &ToolLibraryDialog::onGetParameterDisplayInfo)
ON_NOTIFY(ui::LVN_GETDISPINFOW, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onGetToolDisplayInfo)
ON_NOTIFY(ui::LVN_ITEMCHANGED, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onItemChanged)
ON_NOTIFY(ui::LVN_KEYDOWN, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onKeyDown)
ON_NOTIFY(ui::LVN_COLUMNCLICK, ToolLibraryDialog::TOOL_LIST, &ToolLibraryDialog::onColumnClick)
END_MESSAGE_MAP()

ToolLibraryDialog::ToolLibraryDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    registrySubPath = u"ui\\tool library dialog";
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(),
                                              RegistryKey::kRead, RegistryKey::kDefaultView);
    solidTool = readFlag(key, u"solid tool", false);
    showHolder = readFlag(key, u"show holder", true);
}

// Defined here because the header only forward-declares ToolPreview, and unique_ptr needs the
// complete type to delete it.
ToolLibraryDialog::~ToolLibraryDialog() = default;

void ToolLibraryDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    // The control members get their window handles from this exchange. Until then m_hWnd is null,
    // which OnSize and updateToolList test before touching a control.
    ui::DDX_Control(exchange, ui::IDOK, okButton);
    ui::DDX_Control(exchange, ui::IDCANCEL, cancelButton);
    ui::DDX_Control(exchange, PARAMETER_LIST, parameterList);
    ui::DDX_Control(exchange, TOOL_LIST, toolList);
}

bool ToolLibraryDialog::OnInitDialog() {
    // The base class goes first: the code below already uses the bound list and button members.
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    auto toolTip = std::make_unique<mfcutil::widgets::ToolTip>();
    if (toolTip->Create(this)) {
        for (const int32_t id : {PARAMETER_LIST, PREVIEW, TOOL_LIST}) {
            if (ui::CWnd* control = GetDlgItem(id)) {
                // With a callback text the tooltip asks through TTN_NEEDTEXTW when it is about to
                // show, so the language and the tooltip preference are evaluated at that moment.
                toolTip->AddTool(control, ui::LPSTR_TEXTCALLBACKW);
            }
        }
        toolTip->Activate(true);
        toolTip_ = std::move(toolTip);
    }
    // The template's PREVIEW control serves as a placeholder: the drawing is created over its
    // rectangle and with the same id.
    const ui::WindowHandle placeholder = ui::getDlgItem(m_hWnd, PREVIEW);
    if (Options::options().get(&Options::Values::renderToolInDialog) && placeholder != nullptr) {
        preview_ = ToolPreview::make();
        if (preview_ != nullptr && !preview_->create(*this, rectInParent(placeholder, m_hWnd), PREVIEW)) {
            // A drawing that could not be created is dropped, as a null preview_ is how
            // updateCurrentTool recognises that there is nothing to draw into.
            preview_.reset();
        }
    }
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    for (size_t c = 0; c < toolColumns.size(); ++c) {
        // Columns start without a caption; applyTexts fills the headers in, so columns are created
        // once while their texts can be set again.
        toolList.InsertColumn(static_cast<int32_t>(c), u"", ui::LVCFMT_LEFT, toolColumns[c].width);
    }
    parameterList.InsertColumn(0, u"", ui::LVCFMT_LEFT, kParameterColumnWidth);
    parameterList.InsertColumn(1, u"", ui::LVCFMT_LEFT, kParameterColumnWidth);
    for (ui::CListCtrl* list : {&toolList, &parameterList}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_GRIDLINES |
                               ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_ONECLICKACTIVATE);
    }
    okButton.EnableWindow(selectMode);
    okButton.ShowWindow(selectMode ? ui::SW_SHOW : ui::SW_HIDE);
    // Comes last because it needs the columns to exist: it sets their headers, creates the rows
    // and shows the current tool.
    applyTexts();
    return true;
}

// Can be run repeatedly: headers are overwritten and the parameter rows rebuilt, while the current
// tool stays the same. Without a window it does nothing.
void ToolLibraryDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    updateTitle();
    if (selectMode) {
        okButton.setText(getMessageText(acceptLabel));
        cancelButton.setText(getMessageText(cancelLabel));
    } else {
        cancelButton.setText(getMessageText(closeLabel));
    }
    const auto setHeader = [](ui::CListCtrl& list, int32_t column, const Message& header) {
        // LVCF_TEXT takes a pointer to mutable characters, so the text is held in a local string
        // that lives until SetColumn has returned.
        std::u16string text = getMessageText(header);
        ui::ListColumn info;
        info.mask = ui::LVCF_TEXT;
        info.text = text.data();
        list.SetColumn(column, info);
    };
    setHeader(parameterList, 0, nameHeader);
    setHeader(parameterList, 1, valueHeader);
    for (size_t c = 0; c < toolColumns.size(); ++c) {
        setHeader(toolList, static_cast<int32_t>(c), toolColumns[c].header);
    }
    parameterList.DeleteAllItems();
    parameterList.setItemCount(PARAMETER_ROWS);
    // With two columns this touches just column 1, the values; the names in column 0 are covered
    // by the rows' own callback text.
    askForEveryColumn(parameterList, 0, PARAMETER_ROWS, 2);
    updateToolList();
    updateCurrentTool();
}

// Works from the bottom right corner: Cancel first, then OK to its left, then the lists down to
// the button row. With a client area of 800 by 600 and buttons of 75 by 23, Cancel lands at (720,
// 572), OK at (640, 572), and the lists end at 567.
void ToolLibraryDialog::OnSize(uint32_t type, int cx, int cy) {
    ui::CWnd::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the dialog is being created, before the controls are bound.
    if (cancelButton.m_hWnd == nullptr) {
        return;
    }
    const ui::Rect cancel = rectInParent(cancelButton.m_hWnd, m_hWnd);
    const int32_t buttonWidth = cancel.right - cancel.left;
    const int32_t buttonHeight = cancel.bottom - cancel.top;
    const int32_t cancelLeft = cx - kMargin - buttonWidth;
    const int32_t buttonTop = cy - kMargin - buttonHeight;
    ui::moveWindow(cancelButton.m_hWnd, cancelLeft, buttonTop, buttonWidth, buttonHeight);
    const ui::Rect ok = rectInParent(okButton.m_hWnd, m_hWnd);
    const int32_t okWidth = ok.right - ok.left;
    const int32_t okHeight = ok.bottom - ok.top;
    ui::moveWindow(okButton.m_hWnd, cancelLeft - kMargin - okWidth, cy - kMargin - okHeight, okWidth,
                   okHeight);
    const int32_t listBottom = cy - kMargin - okHeight - kMargin;
    const ui::Rect tools = rectInParent(toolList.m_hWnd, m_hWnd);
    // Left and top edges stay where they are. The tool list takes the remaining width up to the
    // window's right edge, whereas the parameter list below changes in height alone.
    ui::moveWindow(toolList.m_hWnd, tools.left, tools.top, cx - tools.left, listBottom - tools.top);
    const ui::Rect parameters = rectInParent(parameterList.m_hWnd, m_hWnd);
    ui::moveWindow(parameterList.m_hWnd, parameters.left, parameters.top, parameters.right - parameters.left,
                   listBottom - parameters.top);
    ui::invalidateRect(okButton.m_hWnd, nullptr, true);
    ui::invalidateRect(cancelButton.m_hWnd, nullptr, true);
}

ui::LResult ToolLibraryDialog::onGetMinMaxInfo(ui::WParam, ui::LParam lParam) {
    if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam)) {
        info->minTrackSize = {kMinimumWidth, kMinimumHeight};
    }
    return 0;
}

void ToolLibraryDialog::askForEveryColumn(ui::CListCtrl& list, int32_t first, int32_t last, int32_t columns) {
    for (int32_t row = first; row < last; ++row) {
        // Starts at 1 because column 0 already has its callback text. An empty range, with first
        // equal to last, sets nothing.
        for (int32_t column = 1; column < columns; ++column) {
            ui::ListItem item;
            item.mask = ui::LVIF_TEXT;
            item.item = row;
            item.subItem = column;
            item.text = ui::LPSTR_TEXTCALLBACKW;
            list.SetItem(item);
        }
    }
}

bool ToolLibraryDialog::designatesTool(int32_t index) const {
    // The sign is tested before the cast, since -1, the value for no current tool, would become a
    // very large size_t.
    return index >= 0 && static_cast<size_t>(index) < library.tools.size();
}

void ToolLibraryDialog::onGetToolDisplayInfo(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    auto* info = reinterpret_cast<ui::NotifyListDisplayInfo*>(header);
    const int32_t column = info->item.subItem;
    // An index outside the library or the column table leaves the list's buffer untouched instead
    // of reading past either array.
    if (!designatesTool(info->item.item) || column < 0 || static_cast<size_t>(column) >= toolColumns.size()) {
        return;
    }
    fillDisplayText(info->item, propertyText(library.tools[static_cast<size_t>(info->item.item)],
                                             toolColumns[static_cast<size_t>(column)].property));
}

void ToolLibraryDialog::onGetParameterDisplayInfo(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    auto* info = reinterpret_cast<ui::NotifyListDisplayInfo*>(header);
    const int32_t row = info->item.item;
    // The row number doubles as the property number, so row 11 shows the same property as the tool
    // list's Diameter column.
    if (row < 0 || row >= PARAMETER_ROWS) {
        return;
    }
    if (info->item.subItem == 0) {
        fillDisplayText(info->item, propertyName(static_cast<uint32_t>(row)));
    } else if (info->item.subItem == 1) {
        // Without a current tool the value is an empty text, while the names in column 0 remain
        // visible.
        fillDisplayText(info->item, designatesTool(currentIndex)
                                        ? propertyText(library.tools[static_cast<size_t>(currentIndex)],
                                                       static_cast<uint32_t>(row))
                                        : std::u16string());
    }
}

void ToolLibraryDialog::onItemChanged(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    // The selection is read from the control rather than from the notification, because a single
    // click can report several item changes. A selected row beyond the library is ignored and
    // leaves the current tool as it was.
    const int32_t selected = toolList.getSelectedItem();
    if (selected < 0) {
        setCurrentIndex(-1);
    } else if (designatesTool(selected)) {
        setCurrentIndex(selected);
    }
}

void ToolLibraryDialog::selectRow(int32_t index) {
    toolList.EnsureVisible(index, false);
    toolList.SetItemState(index, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
}

void ToolLibraryDialog::setCurrentIndex(int32_t index) {
    // Selecting a row makes the list notify onItemChanged, which calls back into this method;
    // returning on an unchanged index ends that loop. It also means that a tool edited in place
    // needs a direct call to updateCurrentTool.
    if (index == currentIndex) {
        return;
    }
    currentIndex = index;
    // The row is selected before the drawing is updated: the drawing shows a
    // tool only while exactly one row is selected.
    if (index >= 0 && toolList.m_hWnd != nullptr) {
        selectRow(index);
    }
    updateCurrentTool();
}

void ToolLibraryDialog::updateCurrentTool() {
    if (toolList.m_hWnd != nullptr) {
        if (currentIndex >= 0) {
            // Redrawing makes the list ask for the callback texts again, which is how an edited
            // tool's new values reach its row.
            toolList.SendMessage(ui::LVM_REDRAWITEMS, static_cast<ui::WParam>(currentIndex), currentIndex);
        }
        parameterList.SendMessage(ui::LVM_REDRAWITEMS, 0, PARAMETER_ROWS - 1);
        // Both lists paint now, before the drawing is updated, instead of waiting for the message
        // loop.
        ui::updateWindow(toolList.m_hWnd);
        ui::updateWindow(parameterList.m_hWnd);
    }
    if (preview_ == nullptr) {
        return;
    }
    if (toolList.GetSelectedCount() == 1 && designatesTool(currentIndex)) {
        // A copy, so that leaving out the holder affects the drawing and not the tool in the
        // library.
        ToolSpecification tool = library.tools[static_cast<size_t>(currentIndex)];
        if (!showHolder) {
            tool.holderSections.clear();
        }
        preview_->showTool(tool, solidTool);
    } else {
        preview_->showNoTool();
    }
}

void ToolLibraryDialog::updateToolList() {
    if (toolList.m_hWnd == nullptr) {
        return;
    }
    const auto n = static_cast<int32_t>(library.tools.size());
    // The old row count has to be read before setItemCount changes it.
    const int32_t rows = toolList.GetItemCount();
    toolList.setItemCount(n);
    // When the list grows, just the new rows are set up: going from 5 to 8 tools handles rows 5 to
    // 7. With an equal or smaller count every row is done again, so 8 to 3 handles rows 0 to 2.
    askForEveryColumn(toolList, rows < n ? rows : 0, n, static_cast<int32_t>(toolColumns.size()));
    if (n > 0) {
        toolList.SendMessage(ui::LVM_REDRAWITEMS, 0, n - 1);
    }
}

bool ToolLibraryDialog::onToolTipNeedText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return getToolTipText(header, result);
}

bool ToolLibraryDialog::getToolTipText(ui::NotifyHeader* header, ui::LResult*) {
    if (!Options::options().get(&Options::Values::showToolTips)) {
        return false;
    }
    auto* info = reinterpret_cast<ui::NotifyToolTipText*>(header);
    configureToolTip(header->windowFrom);
    intptr_t id = static_cast<intptr_t>(header->idFrom);
    // For tools registered by window, idFrom carries the window handle, so the control id has to
    // be fetched from it before the switch.
    if ((info->flags & ui::TTF_IDISHWND) != 0) {
        id = ui::getDlgCtrlId(reinterpret_cast<ui::WindowHandle>(header->idFrom));
    }
    const Message* tip = nullptr;
    switch (id) {
        case PARAMETER_LIST:
            tip = &parametersTip;
            break;
        case PREVIEW:
            tip = &drawingTip;
            break;
        case TOOL_LIST:
            tip = &toolsTip;
            break;
        default:
            return false;
    }
    notifyMessageRequested(tip->getId());
    // The tooltip reads the text after this handler has returned, so the pointer must not refer to
    // the temporary string from getMessageText; toolTipTextBuffer supplies the one that is handed
    // out.
    info->text = const_cast<char16_t*>(mfcutil::widgets::toolTipTextBuffer(getMessageText(*tip)));
    return true;
}

QuestionAnswer ToolLibraryDialog::askSaveChanges() {
    // Yes tells the caller to go on, which also fits when there is nothing to save.
    if (!modified) {
        return QuestionAnswer::Yes;
    }
    // Stays empty for a library without a path and for one whose path does not convert to a local
    // file; both cases lead to Save As below.
    const std::u16string savePath =
        library.path.empty() ? std::u16string() : toLocalPath(library.path).valueOr(u"");
    QuestionAnswer answer = mfcutil::widgets::askQuestion(m_hWnd, getMessageText(toolLibraryCaption),
                                                          getMessageText(saveQuestion),
                                                          mfcutil::widgets::QuestionButtons::YesNoCancel);
    if (answer != QuestionAnswer::Yes) {
        return answer;
    }
    if (savePath.empty()) {
        return saveLibraryAs(false) ? QuestionAnswer::Yes : QuestionAnswer::Cancel;
    }
    const DOM::Node document = library.createDocument();
    if (document.isEmpty()) {
        // Cancel stands for "not saved" here and after a failed write, so the caller keeps the
        // dialog open and the changes remain in the working copy.
        return QuestionAnswer::Cancel;
    }
    if (!DOM::saveDocument(document, savePath)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(toolLibraryCaption),
                                           format(getMessageText(exportFailed), savePath));
        return QuestionAnswer::Cancel;
    }
    return answer;
}

void ToolLibraryDialog::writeBack() {
    ToolLibrary& shared = currentToolLibrary();
    shared = library;
    // Sorts the shared library and leaves the order of the working copy alone, so currentIndex
    // still designates the same tool when OnOK reads it afterwards.
    shared.sort(static_cast<int32_t>(Options::options().get(&Options::Values::sortToolsByField)));
}

// Neither currentIndex nor the lists are adjusted, so the index has to be checked against the
// library again before use.
void ToolLibraryDialog::revert() { library = currentToolLibrary(); }

// Asks whether to keep the changes and keeps or drops them; false when the
// question was cancelled and the dialog stays.
bool ToolLibraryDialog::settleChanges() {
    switch (askSaveChanges()) {
        case QuestionAnswer::Yes:
            writeBack();
            break;
        case QuestionAnswer::No:
            revert();
            break;
        default:
            return false;
    }
    // Reached after Yes and No alike, since both leave nothing unsaved; Cancel returned earlier
    // with the flag still set.
    modified = false;
    updateTitle();
    return true;
}

void ToolLibraryDialog::OnOK() {
    if (!modified) {
        // Without changes no question is asked, but the copy still goes back and is sorted by the
        // current preference.
        writeBack();
    } else if (!settleChanges()) {
        return;
    }
    // Read after the changes are settled, because answering No replaces the library. The tool is
    // copied out, so the result does not depend on the working copy.
    if (designatesTool(currentIndex)) {
        selectedTool = library.tools[static_cast<size_t>(currentIndex)];
        hasSelectedTool = true;
    } else {
        selectedTool = ToolSpecification();
        hasSelectedTool = false;
    }
    EndDialog(ui::IDOK);
}

void ToolLibraryDialog::OnCancel() {
    // Closing this way still offers to keep the changes: Yes updates the shared library although
    // the dialog ends with IDCANCEL. selectedTool and hasSelectedTool are not touched.
    if (modified && !settleChanges()) {
        return;
    }
    EndDialog(ui::IDCANCEL);
}
