/*
 * Drives the preference pages from tables of controls. A page's constructor hands OptionsPage one
 * row per control; from these rows the base creates widgets, sets translated texts, copies values
 * from options_ into the controls and writes user changes back through pointers to members of
 * Options::Values. Rows of kind OTHER are left to the page, which binds their widgets and gets
 * their notifications in onOtherControl, while controlStored tells it that a value was written.
 * Widgets must be bound in the constructor, since they are attached while the dialog initialises,
 * and the base handlers do nothing while options_ is null.
 */
#include "qor/ui/preferences/OptionsPages.h"

#include <algorithm>

#include "base/Module.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/FormatEditWidget.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/Product.h"

namespace ui = platform::ui;
namespace widgets = mfcutil::widgets;
using Values = Options::Values;
using Kind = OptionsPage::Control::Kind;

namespace {

// Control ids and texts of the pages, in the order of their templates.

const Message UI_GROUP_TEXT = "User interface";
// An ampersand marks the letter that reaches the control from the keyboard, so the letters should
// differ within a page. Here they are T, R, E, F, D and G; the surfaces box has none.
const Message SHOW_TOOL_TIPS_TEXT = "Show tool &tips";
const Message SHOW_TOOL_TIPS_TIP = "Show tool tips.";
const Message ASK_BEFORE_REMOVAL_TEXT = "Ask before &removal";
const Message ASK_BEFORE_REMOVAL_TIP = "Ask for confirmation before removal.";
const Message ENTER_AS_TAB_TEXT = "&Enter as tab";
const Message ENTER_AS_TAB_TIP =
    "Makes the ENTER key behave as the TAB key for certain user interface components.";
const Message FIRST_ACCELERATOR_TEXT = "Choose &first key accelerator";
const Message FIRST_ACCELERATOR_TIP =
    "Enable this option to always select the first widget for a given key accelerator if multiple widgets "
    "share the same key. Disable the option to cycle between the widgets which share the same accelerator.";
const Message DENY_SCREEN_SAVER_TEXT = "&Deny screen saver";
const Message DENY_SCREEN_SAVER_TIP = "Disables the screen saver during toolpath generation.";
const Message SHOW_GENERATION_DIALOG_TEXT = "Show &generation dialog";
const Message SHOW_GENERATION_DIALOG_TIP =
    "Shows a progress dialog during toolpath generation. The dialog is, however, never opened if the "
    "regeneration is part of a batch operation.";
const Message SELECT_SURFACES_TEXT = "Automatically select surfaces for new operations";
const Message SELECT_SURFACES_TIP =
    "When enabled new operations will have all surfaces automatically selected.";

const Message MESSAGES_GROUP_TEXT = "Messages";
const Message WARNINGS_AS_ERRORS_TEXT = "&Warnings as errors";
const Message WARNINGS_AS_ERRORS_TIP = "Treat warnings as errors.";
const Message SHOW_HINTS_TEXT = "Show &hints";
const Message SHOW_HINTS_TIP = "Show hints in the generation dialog.";
// The sample texts are not part of the control rows: MessageOptionsDialog::applyTexts writes them
// into the sample fields itself.
const Message ERROR_SAMPLE_TEXT = "error: this is an error message";
const Message ERROR_SAMPLE_TIP = "The format of error messages written in the generation dialog.";
const Message WARNING_SAMPLE_TEXT = "warning: this is a warning";
const Message WARNING_SAMPLE_TIP = "The format of warnings written in the generation dialog.";
const Message INFORMATION_SAMPLE_TEXT = "information: this is information";
const Message INFORMATION_SAMPLE_TIP = "The format of general information written in the generation dialog.";
const Message HINT_SAMPLE_TEXT = "hint: this is a hint";
const Message HINT_SAMPLE_TIP = "The format of hints written in the generation dialog.";

const Message EXTERNAL_GROUP_TEXT = "External";
const Message EDITOR_LABEL_TEXT = "&Editor";
const Message EDITOR_TIP = "The path of the external editor.";
const Message SELECT_APPLICATION_TITLE = "Select Application";
const Message ALL_FILES_FILTER = "All (*.*)";
const Message APPLICATION_FILTER = "Application (*.exe)";

const Message INTERMEDIATE_FILES_GROUP_TEXT = "Intermediate files";
const Message LIFETIME_LABEL_TEXT = "Intermediate &file lifetime";
const Message LIFETIME_TIP = "Specifies the lifetime of the intermediate files.";
// The order of these items in the combo is the stored value: 0 always removes, 1 removes on
// success and 2 leaves the files. Reordering them would change the meaning of numbers already
// stored.
const Message ALWAYS_REMOVE_ITEM = "Always remove intermediate files";
const Message REMOVE_ON_SUCCESS_ITEM = "Remove intermediate files on success";
const Message LEAVE_ITEM = "Leave intermediate files";
const Message CACHE_DATA_TEXT = "&Cache data";
const Message CACHE_DATA_TIP = "Enable this options to avoid unnecessary regeneration of toolpaths.";
const Message FOLDERS_GROUP_TEXT = "Folders";
const Message INTERMEDIATE_FOLDER_LABEL_TEXT = "&Intermediate folder";
const Message INTERMEDIATE_FOLDER_TIP = "The path of the folder for intermediate files.";
const Message INTERMEDIATE_FOLDER_TITLE = "Select folder for intermediate file";
const Message LOCALE_FOLDER_LABEL_TEXT = "&Locale folder";
const Message LOCALE_FOLDER_TIP = "The path of the folder containing the locales.";
const Message LOCALE_FOLDER_TITLE = "Select locale folder";
const Message ADDIN_FOLDER_LABEL_TEXT = "&QOR installation folder";
const Message ADDIN_FOLDER_TIP = "The path of the QOR module installation image.";
const Message HOST_FOLDER_LABEL_TEXT = "&Mastercam installation folder";
const Message HOST_FOLDER_TIP = "The path of the Mastercam installation image.";
// Shown in place of the add-in folder when the registry gives none.
const Message REPAIR_INSTALLATION_TEXT = "repair installation";

const Message UPDATES_GROUP_TEXT = "Updates";
const Message CHECK_UPDATES_LABEL_TEXT = "&Check for updates";
const Message CHECK_UPDATES_TIP =
    "Specifies the period for which the C-hook automatically checks for updates. This feature requires an "
    "Internet connection.";
// Listed in this order on the Updates page, so checkUpdates runs from 0 for manually to 3 for once
// per month.
const Message MANUALLY_ITEM = "manually";
const Message DAILY_ITEM = "once per day";
const Message WEEKLY_ITEM = "once per week";
const Message MONTHLY_ITEM = "once per month";

const Message KERNEL_FOLDERS_GROUP_TEXT = "Kernel folders";
// These three texts serve twice on the Beta page, as labels of the fields and as items of the
// selection combo.
const Message KERNEL_FOLDER_ONE_TEXT = "Folder 1";
const Message KERNEL_FOLDER_TWO_TEXT = "Folder 2";
const Message KERNEL_FOLDER_THREE_TEXT = "Folder 3";
const Message KERNEL_FOLDER_TITLE = "Select folder for kernel directory";
const Message DEFAULT_FOLDER_ITEM = "Default";

// The sample of each message kind, its "..." button and its format.
struct SampleRow {
    int32_t sample;
    int32_t button;
    const Message* text;
    // Picks the format inside the Values object that options_ points to; the page changes the
    // color in it and leaves the rest as it is.
    Options::MessageFormat Values::*format;
};
// The button ids must also stand as OTHER rows in the page's control list, or onClicked would not
// find them and would drop the click.
const SampleRow SAMPLE_ROWS[] = {
    {1063, 1053, &ERROR_SAMPLE_TEXT, &Values::errorFormat},
    {1064, 1054, &WARNING_SAMPLE_TEXT, &Values::warningFormat},
    {1065, 1055, &INFORMATION_SAMPLE_TEXT, &Values::informationFormat},
    {1066, 1059, &HINT_SAMPLE_TEXT, &Values::hintFormat},
};

constexpr int32_t EDITOR_FIELD = 1418;
constexpr int32_t EDITOR_BUTTON = 1420;
// Ids are unique within a page but not across pages: 1064 is also the warning sample and the third
// kernel folder. This works because each page searches its own rows.
constexpr int32_t ADDIN_FOLDER_FIELD = 1064;
constexpr int32_t HOST_FOLDER_FIELD = 1065;
// The message map forwards notifications for ids in this range; the handlers would hear nothing of
// a control numbered outside it.
constexpr int32_t FIRST_PAGE_CONTROL = 1000;
constexpr int32_t LAST_PAGE_CONTROL = 1999;

OptionsPage::Control labelRow(int32_t id, const Message& text) { return {.id = id, .text = &text}; }

// The flag must not be null, as updateControls and onClicked dereference it untested. With
// INVERTED_CHECK the box shows the opposite of the flag.
OptionsPage::Control checkRow(int32_t id, const Message& text, const Message& tip, bool Values::*flag,
                              Kind kind = Kind::CHECK) {
    return {.id = id, .kind = kind, .text = &text, .toolTip = &tip, .flag = flag};
}

// The position of an item is the number stored, so the items must follow the meaning of 0, 1, 2
// and so on.
OptionsPage::Control comboRow(int32_t id, const Message* tip, uint32_t Values::*number,
                              std::vector<const Message*> items) {
    return {.id = id, .kind = Kind::COMBO, .toolTip = tip, .number = number, .items = std::move(items)};
}

OptionsPage::Control textRow(int32_t id, const Message* tip, std::u16string Values::*string) {
    return {.id = id, .kind = Kind::TEXT, .toolTip = tip, .string = string};
}

// The field is the id of the TEXT row that takes the chosen folder; OnInitDialog also uses it to
// embed the button there.
OptionsPage::Control folderButtonRow(int32_t id, int32_t field, const Message& title) {
    return {.id = id, .kind = Kind::FOLDER_BUTTON, .field = field, .title = &title};
}

// A nonzero field embeds the control there as with a folder button, but its clicks go to the
// page's onOtherControl.
OptionsPage::Control otherRow(int32_t id, const Message* tip = nullptr, int32_t field = 0) {
    return {.id = id, .kind = Kind::OTHER, .toolTip = tip, .field = field};
}

}  // namespace

// One handler serves the whole range of ids for a notification and finds the row by id. The code
// alone does not tell the class of the control, since CBN_SELCHANGE and BN_PAINT are both 1, so
// the handlers also look at the row's kind.
BEGIN_MESSAGE_MAP(OptionsPage, ToolTipDialog)
ON_CONTROL_RANGE(ui::BN_CLICKED, FIRST_PAGE_CONTROL, LAST_PAGE_CONTROL, &OptionsPage::onClicked)
ON_CONTROL_RANGE(ui::CBN_SELCHANGE, FIRST_PAGE_CONTROL, LAST_PAGE_CONTROL, &OptionsPage::onSelectionChanged)
ON_CONTROL_RANGE(ui::EN_KILLFOCUS, FIRST_PAGE_CONTROL, LAST_PAGE_CONTROL, &OptionsPage::onFocusLost)
ON_CONTROL_RANGE(ui::EN_CHANGE, FIRST_PAGE_CONTROL, LAST_PAGE_CONTROL, &OptionsPage::onTextChanged)
END_MESSAGE_MAP()

OptionsPage::OptionsPage(std::u16string_view templateName, std::vector<Control> controls)
    : ToolTipDialog(templateName), controls_(std::move(controls)) {
    // The loop reads the member and not the parameter, which has been moved from.
    for (const Control& control : controls_) {
        switch (control.kind) {
            case Kind::CHECK:
            case Kind::INVERTED_CHECK:
                bindWidget(control.id, std::make_unique<widgets::CheckWidget>());
                break;
            case Kind::COMBO:
                bindWidget(control.id, std::make_unique<widgets::ComboWidget>());
                break;
            case Kind::TEXT:
                bindWidget(control.id, std::make_unique<widgets::EditWidget>());
                break;
            case Kind::FOLDER_BUTTON:
                bindWidget(control.id, std::make_unique<widgets::EllipsisButtonWidget>());
                break;
            // A label needs no widget object, and an OTHER control has one only if the derived
            // constructor binds it.
            case Kind::LABEL:
            case Kind::OTHER:
                break;
        }
    }
}

OptionsPage::~OptionsPage() = default;

// Takes ownership, so the widget lives as long as the page. Bind an id once: widgetOf returns the
// first match, while DoDataExchange would go over both.
void OptionsPage::bindWidget(int32_t id, std::unique_ptr<ui::CWnd> widget) {
    widgets_.emplace_back(id, std::move(widget));
}

// Gives null for an id without a widget, such as a label.
ui::CWnd* OptionsPage::widgetOf(int32_t id) const {
    for (const auto& [widgetId, widget] : widgets_) {
        if (widgetId == id) {
            return widget.get();
        }
    }
    return nullptr;
}

// The result points into controls_, so that list must not change while a handler holds it. Null
// marks an id without a row, and the handlers then ignore the notification.
const OptionsPage::Control* OptionsPage::findControl(int32_t id) const {
    for (const Control& control : controls_) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

void OptionsPage::DoDataExchange(ui::CDataExchange* exchange) {
    ToolTipDialog::DoDataExchange(exchange);
    // Widgets made by the base and those bound by derived constructors are in the same list, so
    // pages need no exchange code of their own for them.
    for (const auto& [id, widget] : widgets_) {
        ui::DDX_Control(exchange, id, *widget);
    }
}

bool OptionsPage::OnInitDialog() {
    // The base call comes first, because the later steps work on controls that must exist and be
    // attached to their widgets.
    ToolTipDialog::OnInitDialog();
    enableToolTips();
    for (const Control& control : controls_) {
        // Field 0 means that the control stands alone. Otherwise it is a button set into an edit
        // field: button 1328 of the file page goes into field 1062.
        if (control.field != 0) {
            widgets::attachEmbeddedButton(getItemHandle(control.field), getItemHandle(control.id));
        }
    }
    // The call is virtual, so a page with its own applyTexts gets that version here.
    applyTexts();
    return true;
}

// Can run again on an open page to bring in changed translations, which is why the combos are
// emptied and refilled.
void OptionsPage::applyControlTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    for (const Control& control : controls_) {
        if (control.text != nullptr) {
            setItemText(control.id, getMessageText(*control.text));
        }
        if (control.kind == Kind::COMBO) {
            auto& list = widget<widgets::ComboWidget>(control.id);
            // Emptying the list loses the selection, so its index is carried over: with "once per
            // week" selected at index 2, the refilled list selects index 2 again, now with the new
            // text. If nothing was selected the index is -1, and nothing is selected afterwards.
            const int32_t selection = list.GetCurSel();
            list.SetCurSel(-1);
            list.ResetContent();
            for (const Message* item : control.items) {
                list.AddString(getMessageText(*item));
            }
            list.SetCurSel(selection);
        }
    }
}

void OptionsPage::applyTexts() {
    // The texts come first: a combo must have its items before updateControls can select one of
    // them.
    applyControlTexts();
    updateControls();
}

// Replaces what the controls show with the values in options_, including text that was typed but
// not yet stored.
void OptionsPage::updateControls() {
    if (m_hWnd == nullptr || options_ == nullptr) {
        return;
    }
    for (const Control& control : controls_) {
        switch (control.kind) {
            case Kind::CHECK:
            case Kind::INVERTED_CHECK: {
                // Comparing with the kind flips the flag for an inverted box: cycleOnAccelerator
                // being true gives true != true, so the box is clear. A plain CHECK compares with
                // false and keeps the flag as it is.
                const bool on = options_->*control.flag != (control.kind == Kind::INVERTED_CHECK);
                widget<widgets::CheckWidget>(control.id).SetCheck(on ? 1 : 0);
                break;
            }
            case Kind::COMBO:
                widget<widgets::ComboWidget>(control.id)
                    .SetCurSel(static_cast<int32_t>(options_->*control.number));
                break;
            case Kind::TEXT:
                widget<widgets::EditWidget>(control.id).setText(options_->*control.string);
                break;
            case Kind::LABEL:
            case Kind::FOLDER_BUTTON:
            case Kind::OTHER:
                break;
        }
    }
}

// Null stands both for an unknown id and for a row without a tip.
const Message* OptionsPage::toolTipOf(int32_t controlId) const {
    const Control* control = findControl(controlId);
    return control != nullptr ? control->toolTip : nullptr;
}

// Receives clicks, focus losses and text changes of OTHER rows; pages that need none of these keep
// this empty version.
void OptionsPage::onOtherControl(int32_t, uint32_t) {}

// Called after the new value is in options_, so an override can rely on finding it there.
void OptionsPage::controlStored(int32_t) {}

void OptionsPage::onClicked(uint32_t id) {
    const Control* control = findControl(static_cast<int32_t>(id));
    if (control == nullptr || options_ == nullptr) {
        return;
    }
    switch (control->kind) {
        case Kind::CHECK:
        case Kind::INVERTED_CHECK: {
            const bool checked = widget<widgets::CheckWidget>(control->id).GetCheck() == 1;
            // The comparison of updateControls run backwards: ticking the inverted box gives true
            // != true and stores false.
            options_->*control->flag = checked != (control->kind == Kind::INVERTED_CHECK);
            controlStored(control->id);
            break;
        }
        case Kind::FOLDER_BUTTON:
            chooseFolder(*control);
            break;
        case Kind::OTHER:
            onOtherControl(control->id, ui::BN_CLICKED);
            break;
        // Combos and text fields are stored by the selection and focus handlers instead.
        default:
            break;
    }
}

void OptionsPage::onSelectionChanged(uint32_t id) {
    const Control* control = findControl(static_cast<int32_t>(id));
    if (control == nullptr || options_ == nullptr || control->kind != Kind::COMBO) {
        return;
    }
    const int32_t selection = widget<widgets::ComboWidget>(control->id).GetCurSel();
    // An index of -1 means no selection; cast to uint32_t it would be stored as 4294967295.
    if (selection >= 0) {
        options_->*control->number = static_cast<uint32_t>(selection);
        controlStored(control->id);
    }
}

// Text is stored when the field is left and not on each keystroke, so until then options_ holds
// the old text.
void OptionsPage::onFocusLost(uint32_t id) {
    const Control* control = findControl(static_cast<int32_t>(id));
    if (control == nullptr || options_ == nullptr) {
        return;
    }
    if (control->kind == Kind::TEXT) {
        options_->*control->string = widget<widgets::EditWidget>(control->id).getText();
        controlStored(control->id);
    } else if (control->kind == Kind::OTHER) {
        onOtherControl(control->id, ui::EN_KILLFOCUS);
    }
}

// TEXT rows are passed over, as they wait for the focus loss. OTHER rows may need the change
// itself, as the minutes field does when its spin buttons are used.
void OptionsPage::onTextChanged(uint32_t id) {
    const Control* control = findControl(static_cast<int32_t>(id));
    if (control != nullptr && options_ != nullptr && control->kind == Kind::OTHER) {
        onOtherControl(control->id, ui::EN_CHANGE);
    }
}

// The field keeps the focus while the folder dialog runs, so the folder
// chosen is stored when the user moves on.
void OptionsPage::chooseFolder(const Control& button) {
    const Control* field = findControl(button.field);
    // Without a TEXT row behind the button there is no member to start from or to store into.
    if (field == nullptr || field->string == nullptr) {
        return;
    }
    // Takes the default-button style off the button before the focus leaves it; the final 1 asks
    // for a redraw.
    ui::sendMessage(getItemHandle(button.id), ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
    focusItem(button.field);
    widgets::FolderDialog dialog;
    dialog.owner = m_hWnd;
    dialog.title = getMessageText(*button.title);
    // If the click took the focus out of the field, onFocusLost has already stored the typed text,
    // so the dialog starts from what the user last saw there.
    dialog.folder = options_->*field->string;
    // Cancelling or an empty result leaves the field as it was.
    if (dialog.run() && !dialog.folder.empty()) {
        widget<widgets::EditWidget>(button.field).setText(dialog.folder);
    }
}

// The controls here are labels and check boxes, so the base does the whole work. The accelerator
// box is inverted because its text promises the first widget while its flag means cycling.
UserInterfaceOptionsDialog::UserInterfaceOptionsDialog()
    : OptionsPage(
          TEMPLATE_NAME,
          {
              labelRow(1114, UI_GROUP_TEXT),
              checkRow(1008, SHOW_TOOL_TIPS_TEXT, SHOW_TOOL_TIPS_TIP, &Values::showToolTips),
              checkRow(1042, ASK_BEFORE_REMOVAL_TEXT, ASK_BEFORE_REMOVAL_TIP, &Values::askBeforeRemoval),
              checkRow(1023, ENTER_AS_TAB_TEXT, ENTER_AS_TAB_TIP, &Values::enterAsTab),
              checkRow(1020, FIRST_ACCELERATOR_TEXT, FIRST_ACCELERATOR_TIP, &Values::cycleOnAccelerator,
                       Kind::INVERTED_CHECK),
              checkRow(1022, DENY_SCREEN_SAVER_TEXT, DENY_SCREEN_SAVER_TIP, &Values::denyScreenSaver),
              checkRow(1019, SHOW_GENERATION_DIALOG_TEXT, SHOW_GENERATION_DIALOG_TIP,
                       &Values::showGenerationDialog),
              checkRow(1021, SELECT_SURFACES_TEXT, SELECT_SURFACES_TIP, &Values::automaticallySelectSurfaces),
          }) {}

MessageOptionsDialog::MessageOptionsDialog()
    : OptionsPage(TEMPLATE_NAME, {
                                     labelRow(1118, MESSAGES_GROUP_TEXT),
                                     checkRow(1018, WARNINGS_AS_ERRORS_TEXT, WARNINGS_AS_ERRORS_TIP,
                                              &Values::warningsAsErrors),
                                     checkRow(1020, SHOW_HINTS_TEXT, SHOW_HINTS_TIP, &Values::showHints),
                                     otherRow(1063, &ERROR_SAMPLE_TIP),
                                     otherRow(1053),
                                     otherRow(1064, &WARNING_SAMPLE_TIP),
                                     otherRow(1054),
                                     otherRow(1065, &INFORMATION_SAMPLE_TIP),
                                     otherRow(1055),
                                     otherRow(1066, &HINT_SAMPLE_TIP),
                                     otherRow(1059),
                                 }) {
    // The custom colour slots start white; once a colour dialog is accepted they hold the user's
    // slots for the life of the page.
    customColours_.fill(0xFFFFFF);
    // The sample and its button are OTHER rows, for which the base makes no widget.
    for (const SampleRow& row : SAMPLE_ROWS) {
        bindWidget(row.sample, std::make_unique<widgets::FormatEditWidget>());
        bindWidget(row.button, std::make_unique<widgets::EllipsisButtonWidget>());
    }
}

void MessageOptionsDialog::applyTexts() {
    applyControlTexts();
    if (m_hWnd == nullptr) {
        return;
    }
    for (const SampleRow& row : SAMPLE_ROWS) {
        auto& sample = widget<widgets::FormatEditWidget>(row.sample);
        // The text goes into the widget's own member and into the window, so that the two agree.
        sample.text = getMessageText(*row.text);
        sample.SetWindowText(sample.text);
        invalidateItem(row.sample, true);
    }
}

void MessageOptionsDialog::updateControls() {
    // The base call serves the two check boxes; the samples are OTHER rows, so their colours are
    // set below.
    OptionsPage::updateControls();
    if (m_hWnd == nullptr || options_ == nullptr) {
        return;
    }
    for (const SampleRow& row : SAMPLE_ROWS) {
        widget<widgets::FormatEditWidget>(row.sample).textColour = (options_->*row.format).color;
        // Assigning the colour changes a member and draws nothing by itself, so the field must be
        // repainted.
        invalidateItem(row.sample, true);
    }
}

void MessageOptionsDialog::onOtherControl(int32_t id, uint32_t code) {
    // The row is found by its button: 1054 leads to sample 1064 and to warningFormat.
    const auto row = std::find_if(std::begin(SAMPLE_ROWS), std::end(SAMPLE_ROWS),
                                  [id](const SampleRow& candidate) { return candidate.button == id; });
    // The sample fields are OTHER rows too, so their focus and change notifications also arrive
    // here and end at this test.
    if (code != ui::BN_CLICKED || row == std::end(SAMPLE_ROWS)) {
        return;
    }
    auto& sample = widget<widgets::FormatEditWidget>(row->sample);
    widgets::ColorDialog dialog;
    dialog.owner = m_hWnd;
    // The custom colours are handed to the dialog and taken back after it is accepted, so
    // cancelling keeps the earlier ones.
    dialog.customColours = customColours_;
    dialog.colour = sample.textColour;
    if (!dialog.run()) {
        return;
    }
    customColours_ = dialog.customColours;
    (options_->*row->format).color = dialog.colour;
    sample.textColour = dialog.colour;
    invalidateItem(row->sample, true);
    // Reports the id of the sample, not of the button, as the control whose value changed.
    controlStored(row->sample);
}

// The editor button is an OTHER row with a field: it is embedded like a folder button, but its
// click opens a file dialog instead of the folder chooser.
ExternalOptionsDialog::ExternalOptionsDialog()
    : OptionsPage(TEMPLATE_NAME, {
                                     labelRow(1421, EXTERNAL_GROUP_TEXT),
                                     labelRow(1419, EDITOR_LABEL_TEXT),
                                     textRow(EDITOR_FIELD, &EDITOR_TIP, &Values::editor),
                                     otherRow(EDITOR_BUTTON, nullptr, EDITOR_FIELD),
                                 }) {
    bindWidget(EDITOR_BUTTON, std::make_unique<widgets::EllipsisButtonWidget>());
}

void ExternalOptionsDialog::onOtherControl(int32_t id, uint32_t code) {
    if (id == EDITOR_BUTTON && code == ui::BN_CLICKED) {
        chooseEditor();
    }
}

// The dialog starts in the folder of the application chosen last, kept
// under the user-interface key across runs.
void ExternalOptionsDialog::chooseEditor() {
    // Opened for reading and writing, as the same key gives the start folder and takes the new
    // one. A null key does not stop the choice: the dialog gets an empty start folder and the new
    // one is not remembered.
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui",
                                        RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    widgets::OpenFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.title = getMessageText(SELECT_APPLICATION_TITLE);
    dialog.folder = key.isNull() ? std::u16string() : key.getText(u"application folder").valueOr(u"");
    dialog.addFilter(getMessageText(ALL_FILES_FILTER), u"*.*");
    dialog.addFilter(getMessageText(APPLICATION_FILTER), u"*.exe");
    // The application filter is added second but preselected, named by the same description that
    // addFilter was given.
    dialog.selectedFilterDescription = getMessageText(APPLICATION_FILTER);
    dialog.defaultExtension = u"exe";
    dialog.options = widgets::OpenFileDialog::PATH_MUST_EXIST | widgets::OpenFileDialog::FILE_MUST_EXIST;
    if (dialog.run() && options_ != nullptr) {
        if (!key.isNull()) {
            key.setText(u"application folder", getFolder(dialog.path));
        }
        // Stored at once, so the result does not wait for the field to lose the focus as a folder
        // does; the later focus loss stores the field's text again.
        options_->editor = dialog.path;
        widget<widgets::EditWidget>(EDITOR_FIELD).setText(dialog.path);
        controlStored(EDITOR_FIELD);
    }
    // Done after cancelling too. Here the focus moves once the dialog has closed, while
    // chooseFolder moves it beforehand.
    ui::sendMessage(getItemHandle(EDITOR_BUTTON), ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
    focusItem(EDITOR_FIELD);
}

// The two installation folders are for display: they have no member in Options::Values, so they
// are OTHER rows, and they are read once, at construction. The add-in folder comes from the 64-bit
// view of the registry, a missing setting giving an empty text; the host folder is that of the
// module getModulePath returns for null.
FileOptionsDialog::FileOptionsDialog()
    : OptionsPage(TEMPLATE_NAME,
                  {
                      labelRow(1327, INTERMEDIATE_FILES_GROUP_TEXT),
                      labelRow(1116, LIFETIME_LABEL_TEXT),
                      comboRow(1060, &LIFETIME_TIP, &Values::intermediatePolicy,
                               {&ALWAYS_REMOVE_ITEM, &REMOVE_ON_SUCCESS_ITEM, &LEAVE_ITEM}),
                      checkRow(1024, CACHE_DATA_TEXT, CACHE_DATA_TIP, &Values::cacheData),
                      labelRow(1118, FOLDERS_GROUP_TEXT),
                      labelRow(1117, INTERMEDIATE_FOLDER_LABEL_TEXT),
                      textRow(1062, &INTERMEDIATE_FOLDER_TIP, &Values::intermediateFolder),
                      folderButtonRow(1328, 1062, INTERMEDIATE_FOLDER_TITLE),
                      labelRow(1119, LOCALE_FOLDER_LABEL_TEXT),
                      textRow(1063, &LOCALE_FOLDER_TIP, &Values::localeFolder),
                      folderButtonRow(1053, 1063, LOCALE_FOLDER_TITLE),
                      labelRow(1120, ADDIN_FOLDER_LABEL_TEXT),
                      otherRow(ADDIN_FOLDER_FIELD, &ADDIN_FOLDER_TIP),
                      labelRow(1121, HOST_FOLDER_LABEL_TEXT),
                      otherRow(HOST_FOLDER_FIELD, &HOST_FOLDER_TIP),
                  }),
      installationFolder_(getSetting(Product::getRegistryKey(), u"installation folder",
                                     Validified<std::u16string>(), RegistryKey::k64BitView)
                              .valueOr(u"")),
      hostFolder_(getFolder(getModulePath(nullptr))) {
    bindWidget(ADDIN_FOLDER_FIELD, std::make_unique<widgets::EditWidget>());
    bindWidget(HOST_FOLDER_FIELD, std::make_unique<widgets::EditWidget>());
}

void FileOptionsDialog::applyTexts() {
    // The base version sets the texts and values of the table; the two installation folders follow
    // and do not depend on options_.
    OptionsPage::applyTexts();
    if (m_hWnd == nullptr) {
        return;
    }
    // An empty folder means that the registry gave none. The text shown instead is a translated
    // message, so it has to be set again together with the other texts.
    widget<widgets::EditWidget>(ADDIN_FOLDER_FIELD)
        .setText(installationFolder_.empty() ? getMessageText(REPAIR_INSTALLATION_TEXT)
                                             : installationFolder_);
    widget<widgets::EditWidget>(HOST_FOLDER_FIELD).setText(hostFolder_);
}

// Labels and one combo, so the base does the whole work: choosing "once per day" stores 1 in
// checkUpdates.
UpdatesOptionsDialog::UpdatesOptionsDialog()
    : OptionsPage(TEMPLATE_NAME, {
                                     labelRow(1342, UPDATES_GROUP_TEXT),
                                     labelRow(1343, CHECK_UPDATES_LABEL_TEXT),
                                     comboRow(1341, &CHECK_UPDATES_TIP, &Values::checkUpdates,
                                              {&MANUALLY_ITEM, &DAILY_ITEM, &WEEKLY_ITEM, &MONTHLY_ITEM}),
                                 }) {}

// The combo stores 0 for the default and 1 to 3 for the folder with that number, so its items must
// stay in the order of the three fields. The folder buttons share one dialog title, and the rows
// have no tool tips.
BetaOptionsDialog::BetaOptionsDialog()
    : OptionsPage(TEMPLATE_NAME, {
                                     labelRow(1645, KERNEL_FOLDERS_GROUP_TEXT),
                                     labelRow(1649, KERNEL_FOLDER_ONE_TEXT),
                                     textRow(1650, nullptr, &Values::kernelFolderOne),
                                     folderButtonRow(1651, 1650, KERNEL_FOLDER_TITLE),
                                     labelRow(1118, KERNEL_FOLDER_TWO_TEXT),
                                     textRow(1063, nullptr, &Values::kernelFolderTwo),
                                     folderButtonRow(1329, 1063, KERNEL_FOLDER_TITLE),
                                     labelRow(1119, KERNEL_FOLDER_THREE_TEXT),
                                     textRow(1064, nullptr, &Values::kernelFolderThree),
                                     folderButtonRow(1330, 1064, KERNEL_FOLDER_TITLE),
                                     // The label keeps the template's text.
                                     otherRow(1652),
                                     comboRow(1653, nullptr, &Values::kernelFolderSelection,
                                              {&DEFAULT_FOLDER_ITEM, &KERNEL_FOLDER_ONE_TEXT,
                                               &KERNEL_FOLDER_TWO_TEXT, &KERNEL_FOLDER_THREE_TEXT}),
                                 }) {}
