/*
 * Runs the verify panel as a thin front over the process-wide BackplotSettings and the simulated
 * stock lent through setStock. The handlers for transparency, stock sides, toolpath and quality
 * write the choice into the settings first and then ask the host to repaint. Saving goes from
 * onSave, which settles the path, to saveStock, which checks the stock and writes it. The control
 * members are usable only after the data exchange has bound them, so code that can run earlier
 * tests for a window first.
 */
#include "qor/ui/manager/VerifyDialog.h"

#include <algorithm>
#include <atomic>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetContainer.h"
#include "geometry/Unit.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/manager/BackplotSettings.h"
#include "qor/ui/manager/Panels.h"
#include "qor/ui/manager/ParametersImport.h"

namespace ui = platform::ui;

namespace {

const Message VERIFY_TITLE = "Verify";
const Message VERIFY_TOLERANCE = "Tolerance";
const Message VERIFY_TOOL = "Tool";
const Message VERIFY_COLORIZATION = "Colorization";
const Message VERIFY_QUALITY = "Quality";
const Message VERIFY_DYNAMIC_ROTATION = "Dynamic rotation";
const Message VERIFY_TRANSPARENT = "Transparent";
const Message VERIFY_STOCK_SIDES = "Stock sides";
const Message VERIFY_SHOW_TOOLPATH = "Show toolpath";
const Message VERIFY_RESET = "Reset";
const Message VERIFY_ZOOM = "Zoom";
const Message VERIFY_SAVE = "Save";
const Message VERIFY_STL_FILTER = "Stereolithography (*.stl)";
const Message VERIFY_NO_STOCK = "The stock has not been simulated.";
const Message VERIFY_SAVE_FAILED = "Failed to save the stock to '%1'.";

const Message PART_FLUTE = "Flute";
const Message PART_SHOULDER = "Shoulder";
const Message PART_SHAFT = "Shaft";
const Message PART_HOLDER = "Holder";
const Message COLOUR_GRAY = "Gray";
const Message COLOUR_NORMAL = "Normal";
const Message COLOUR_MOVEMENT = "Movement";
const Message COLOUR_FEEDRATE = "Feedrate";
const Message COLOUR_SLOPE = "Slope";
const Message COLOUR_TYPE = "Type";
const Message COLOUR_FLOW = "Flow";
const Message QUALITY_VERY_FAST = "Very fast";
const Message QUALITY_FAST = "Fast";
const Message QUALITY_NORMAL = "Normal";
const Message QUALITY_GOOD = "Good";
const Message QUALITY_VERY_GOOD = "Very good";

// Shared by all panels of the process. It starts at 1, so the first proposal is verify1.stl, and
// fetch_add gives out each number once.
std::atomic<uint32_t> saveCounter{1};

// Rebuilds a list so that the position of each text is the value it stands for. Emptying the list
// also drops its selection, so a caller that wants to keep it must read it beforehand and pass it
// in; -1 selects nothing.
void fill(mfcutil::widgets::ComboWidget& combo, std::initializer_list<const Message*> texts,
          int32_t selected) {
    combo.ResetContent();
    for (const Message* text : texts) {
        combo.AddString(getMessageText(*text));
    }
    combo.SetCurSel(selected);
}

}  // namespace

namespace panels {

BEGIN_MESSAGE_MAP(VerifyDialog, mfcutil::widgets::ApplicationDialog)
ON_BN_CLICKED(VerifyDialog::DYNAMIC_ROTATION, &VerifyDialog::onDynamicRotation)
ON_BN_CLICKED(VerifyDialog::TRANSPARENT, &VerifyDialog::onTransparent)
ON_BN_CLICKED(VerifyDialog::STOCK_SIDES, &VerifyDialog::onStockSides)
ON_BN_CLICKED(VerifyDialog::SHOW_TOOLPATH, &VerifyDialog::onShowToolpath)
ON_CBN_SELCHANGE(VerifyDialog::TOOL, &VerifyDialog::repaint)
ON_CBN_SELCHANGE(VerifyDialog::COLORIZATION, &VerifyDialog::repaint)
ON_CBN_SELCHANGE(VerifyDialog::QUALITY, &VerifyDialog::onQualitySelected)
ON_BN_CLICKED(VerifyDialog::ZOOM, &VerifyDialog::repaint)
ON_BN_CLICKED(VerifyDialog::SAVE, &VerifyDialog::onSave)
ON_WM_SIZE()
ON_MESSAGE(ui::WM_GETMINMAXINFO, &VerifyDialog::onGetMinMaxInfo)
END_MESSAGE_MAP()

VerifyDialog::VerifyDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    registrySubPath = u"ui\\verify dialog";
}

// Closes the window while the members bound to its controls still exist.
VerifyDialog::~VerifyDialog() { destroy(); }

bool VerifyDialog::create(ui::CWnd* parent) { return Create(TEMPLATE_NAME, parent); }

bool VerifyDialog::create() { return create(ui::CWnd::FromHandle(MasterCam::getMainWindowHandle())); }

void VerifyDialog::showBehind() {
    if (m_hWnd == nullptr) {
        return;
    }
    ShowWindow(ui::SW_SHOWNA);
    // The four zeros are no position or size: the two flags make the call ignore them, and only
    // the stacking order changes.
    ui::setWindowPos(m_hWnd, ui::kBottom, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
}

void VerifyDialog::destroy() {
    // The test lets the destructor call this whether or not a window was created or has already
    // been destroyed.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

// Reads the counter without advancing it; onSave is what uses a number up.
uint32_t VerifyDialog::nextSaveNumber() { return saveCounter.load(); }

void VerifyDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, SLIDER, slider_);
    ui::DDX_Control(exchange, TOOL, tool_);
    ui::DDX_Control(exchange, COLORIZATION, colorization_);
    ui::DDX_Control(exchange, QUALITY, quality_);
    ui::DDX_Control(exchange, DYNAMIC_ROTATION, dynamicRotation_);
    ui::DDX_Control(exchange, TRANSPARENT, transparent_);
    ui::DDX_Control(exchange, STOCK_SIDES, stockSides_);
    ui::DDX_Control(exchange, SHOW_TOOLPATH, showToolpath_);
}

bool VerifyDialog::OnInitDialog() {
    // The base class comes first because its initialisation runs DoDataExchange, which binds the
    // slider, lists and check boxes used below.
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    restorePlacement();
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    slider_.SetPos(0);
    slider_.SendMessage(ui::TBM_SETRANGEMIN, 0, 0);
    // The slider counts in millionths of its range: a tick every 50000 makes 20 intervals, a page
    // step of 100000 is a tenth of the way, and a line step is one unit.
    slider_.SendMessage(ui::TBM_SETRANGEMAX, 0, 1000000);
    slider_.SendMessage(ui::TBM_SETTICFREQ, 50000);
    slider_.SendMessage(ui::TBM_SETPAGESIZE, 0, 100000);
    slider_.SendMessage(ui::TBM_SETLINESIZE, 0, 1);
    const BackplotSettings& settings = BackplotSettings::settings;
    // The boxes start from the process-wide settings, so a newly opened panel shows what an
    // earlier one left there.
    dynamicRotation_.SetCheck(settings.dynamicRotation ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    transparent_.SetCheck(settings.transparentStock ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    stockSides_.SetCheck(settings.stockSides ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    applyTexts();
    return true;
}

void VerifyDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(VERIFY_TITLE));
    const std::pair<int32_t, const Message*> labels[] = {
        {1161, &VERIFY_TOLERANCE},
        {1495, &VERIFY_TOOL},
        {1496, &VERIFY_COLORIZATION},
        {1493, &VERIFY_QUALITY},
        {DYNAMIC_ROTATION, &VERIFY_DYNAMIC_ROTATION},
        {TRANSPARENT, &VERIFY_TRANSPARENT},
        {STOCK_SIDES, &VERIFY_STOCK_SIDES},
        {SHOW_TOOLPATH, &VERIFY_SHOW_TOOLPATH},
        {RESET, &VERIFY_RESET},
        {ZOOM, &VERIFY_ZOOM},
        {SAVE, &VERIFY_SAVE},
    };
    for (const auto& [id, text] : labels) {
        setItemText(id, getMessageText(*text));
    }
    // The lists keep what the user chose; the settings give what was never chosen.
    const BackplotSettings& settings = BackplotSettings::settings;
    // On the first call the lists are still empty, GetCurSel gives -1 and the setting is used.
    // Later calls keep the index, which stays right in another language because the order of the
    // texts is fixed: index 2 of the tool list is the shaft in each of them.
    auto selection = [](const mfcutil::widgets::ComboWidget& combo, int32_t fallback) {
        const int32_t selected = combo.GetCurSel();
        return selected >= 0 ? selected : fallback;
    };
    // The selection is worked out as an argument, that is, before fill empties the list it is read
    // from.
    fill(tool_, {&PART_FLUTE, &PART_SHOULDER, &PART_SHAFT, &PART_HOLDER},
         selection(tool_, settings.toolPart));
    fill(colorization_,
         {&COLOUR_GRAY, &COLOUR_NORMAL, &COLOUR_MOVEMENT, &COLOUR_FEEDRATE, &COLOUR_SLOPE, &COLOUR_TYPE,
          &COLOUR_FLOW},
         selection(colorization_, settings.colorization));
    // The quality comes from the setting and not from the list, since onQualitySelected stores
    // each new choice there before it calls this method.
    fill(quality_, {&QUALITY_VERY_FAST, &QUALITY_FAST, &QUALITY_NORMAL, &QUALITY_GOOD, &QUALITY_VERY_GOOD},
         settings.verifyQuality);
}

void VerifyDialog::repaint() { MasterCam::repaintGraphics(); }

ui::LResult VerifyDialog::onGetMinMaxInfo(ui::WParam, ui::LParam lParam) {
    auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam);
    // This message already arrives while the window is being created, before its controls exist.
    // The defaults then stay as they are.
    const ui::WindowHandle frame = getItemHandle(FRAME);
    if (info == nullptr || m_hWnd == nullptr || frame == nullptr) {
        return 0;
    }
    // No smaller than the layout's frame, and no higher.
    ui::Rect window;
    ui::Rect client;
    ui::Rect size;
    ui::getWindowRect(m_hWnd, window);
    ui::getClientRect(m_hWnd, client);
    ui::getWindowRect(frame, size);
    // Window height less client height is what the caption and borders take up, and the frame's
    // height is added to it. With a frame 200 high, a window 339 high and a client area 300 high,
    // the result is 239. Because it serves as both least and greatest height, the panel can be
    // resized only in width.
    const int32_t height = size.height() + window.height() - client.height();
    info->minTrackSize = {size.width() + window.width() - client.width(), height};
    info->maxTrackSize.y = height;
    return 0;
}

// A size message can come before the slider is bound, hence the test for its window.
void VerifyDialog::OnSize(uint32_t, int32_t cx, int32_t) {
    // The slider keeps its left margin on both sides.
    if (slider_.m_hWnd == nullptr) {
        return;
    }
    ui::Rect rect;
    ui::getWindowRect(slider_.m_hWnd, rect);
    ui::Point corner{rect.left, rect.top};
    // The slider's rectangle is in screen coordinates, while a child window is placed in its
    // parent's client coordinates; a null source window stands for the screen.
    ui::mapWindowPoints(nullptr, m_hWnd, &corner, 1);
    // With a client width of 400 and a left margin of 10, the slider becomes 380 wide and leaves
    // 10 on the right. Below a width of 20 the difference would be negative, so it is held at 0.
    // Top and height stay unchanged.
    ui::setWindowPos(slider_.m_hWnd, nullptr, corner.x, corner.y, std::max(cx - 2 * corner.x, 0),
                     rect.height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void VerifyDialog::onDynamicRotation() {
    BackplotSettings::settings.dynamicRotation = dynamicRotation_.GetCheck() == ui::BST_CHECKED;
}

void VerifyDialog::onTransparent() {
    BackplotSettings::settings.transparentStock = transparent_.GetCheck() == ui::BST_CHECKED;
    repaint();
}

void VerifyDialog::onStockSides() {
    BackplotSettings::settings.stockSides = stockSides_.GetCheck() == ui::BST_CHECKED;
    repaint();
}

void VerifyDialog::onShowToolpath() {
    BackplotSettings& settings = BackplotSettings::settings;
    settings.showToolpath = showToolpath_.GetCheck() == ui::BST_CHECKED;
    // The mode goes back to MODE_ALL whether the box was just checked or cleared.
    settings.toolpathMode = BackplotSettings::MODE_ALL;
    repaint();
}

void VerifyDialog::onQualitySelected() {
    const int32_t selected = quality_.GetCurSel();
    // No selection, or the quality already in force, needs neither a repaint nor a refill.
    if (selected < 0 || selected == BackplotSettings::settings.verifyQuality) {
        return;
    }
    BackplotSettings::settings.verifyQuality = selected;
    repaint();
    // Refills the lists from within a selection handler. This does not come back here, because
    // setting a selection by program sends no change notification.
    applyTexts();
}

void VerifyDialog::onSave() {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui",
                                        RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    mfcutil::widgets::SaveFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.title = getMessageText(VERIFY_TITLE);
    // Without a stored folder the dialog gets an empty one.
    dialog.folder = key.getText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE)).valueOr(u"");
    dialog.addFilter(getMessageText(VERIFY_STL_FILTER), u"*.stl");
    dialog.selectedFilterDescription = getMessageText(VERIFY_STL_FILTER);
    dialog.defaultExtension = u"stl";
    dialog.options =
        mfcutil::widgets::SaveFileDialog::OVERWRITE_PROMPT | mfcutil::widgets::SaveFileDialog::SHOW_PATH;
    // The number is taken before the dialog runs, so cancelling verify1.stl makes the next
    // proposal verify2.stl.
    dialog.path = format(u"verify%1.stl", saveCounter.fetch_add(1));
    if (!dialog.run()) {
        return;
    }
    // The folder is remembered as soon as the user confirms, before the stock is written, and so
    // it is kept even if saveStock fails.
    key.setText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE), dialog.folder);
    saveStock(dialog.path);
}

bool VerifyDialog::saveStock(const std::u16string& path) {
    const std::u16string caption = getMessageText(VERIFY_TITLE);
    // No stock and a stock without facets are treated alike, and both end before a writer is made
    // for the path.
    if (stock_ == nullptr || stock_->getFacetCount() == 0) {
        mfcutil::widgets::showErrorMessage(m_hWnd, caption, getMessageText(VERIFY_NO_STOCK));
        return false;
    }
    BinarySTLWriter writer(path);
    // The unit is asked of the host at the time of saving and must be set before exportTo writes
    // the facets.
    writer.setUnit(MasterCam::getUnit() == UNIT_INCHES ? kSTLUnitInches : kSTLUnitMillimeters);
    // A failed write leaves whatever stood at the path as it was.
    if (!stock_->exportTo(writer, nullptr)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, caption, format(getMessageText(VERIFY_SAVE_FAILED), path));
        return false;
    }
    return true;
}

void VerifyDialog::OnCancel() {
    // The flag is cleared before the repaint, so that the host redraws with the toolpath already
    // switched off.
    BackplotSettings::settings.showToolpath = false;
    repaint();
    ShowWindow(ui::SW_HIDE);
    // Saved before the base class handles the cancel, while the window still exists.
    savePlacement();
    postEscapeToMainWindow();
    mfcutil::widgets::ApplicationDialog::OnCancel();
}

}  // namespace panels
