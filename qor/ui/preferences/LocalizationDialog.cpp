/*
 * Lets the user translate the program's messages: a list shows one row per native text, and two
 * fields show the selected row. Selecting a locale rebuilds the rows; selecting a row fills the
 * fields; typing only raises a flag, and commitTranslation later writes the text to the row and
 * the locale. Code that moves the selection or changes the locale must therefore commit first.
 * Marks for unsaved work are kept by locale name, so several locales can wait for saving, and the
 * closing handlers ask about them.
 */
#include "qor/ui/preferences/LocalizationDialog.h"

#include <algorithm>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/TextConversion.h"
#include "base/TextEditing.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageTemplate.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "base/xml/XSLTransform.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/Product.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/preferences/RenameLocaleDialog.h"
#include "qor/ui/reports/ReportStylesheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::QuestionAnswer;
using mfcutil::widgets::QuestionButtons;

namespace {

// Each text is fetched with getMessageText when it is shown and no result is kept, so running
// applyTexts again is enough to renew the labels. A %1 is filled in by format.
const Message TRANSLATION_TITLE = "Translation";
const Message TRANSLATION_TITLE_MODIFIED = "Translation (modified)";
const Message TRANSLATION_TITLE_FILE = "Translation %1";
const Message TRANSLATION_TITLE_FILE_MODIFIED = "Translation %1 (modified)";
const Message TRANSLATION_MATCH_CASE = "Match &case";
const Message TRANSLATION_NATIVE_LABEL = "&Native message";
const Message TRANSLATION_TRANSLATED_LABEL = "&Translated message";
const Message TRANSLATION_CLOSE = "Close";
const Message COLUMN_INDEX_TEXT = "Index";
const Message COLUMN_NOTE_TEXT = "Note";
const Message COLUMN_NATIVE_TEXT = "Native message";
const Message COLUMN_TRANSLATION_TEXT = "Translated message";
const Message NOTE_DEPRECATED = "Deprecated";
const Message NOTE_ERROR_AT = "Error at index %1";
const Message NOTE_BEGINNING_TRIMMED = "Beginning is trimmed";
const Message NOTE_END_TRIMMED = "End is trimmed";
const Message MODE_NORMAL_TEXT = "&Normal";
const Message MODE_SPACES_TEXT = "Show &spaces";
const Message MODE_CONTROL_CODES_TEXT = "Show &control codes";
const Message MENU_SAVE = "&Save";
const Message MENU_SAVE_AS = "Save &as...";
const Message MENU_KEEP_DEPRECATED = "&Keep deprecated";
const Message MENU_UPDATE = "&Update";
const Message MENU_FIND_NEXT = "&Find next";
const Message MENU_CHARACTER_MAP = "Character &map...";
const Message SAVE_TITLE = "Save locale to document";
const Message OPEN_TITLE = "Import locale from document";
const Message ALL_FILTER = "All (*.*)";
const Message UNNAMED = "unnamed%1";
const Message MENU_CREATE_EMPTY = "&Create empty";
const Message MENU_DUPLICATE = "&Duplicate";
const Message MENU_OPEN = "&Open...";
const Message MENU_RENAME = "&Rename...";
const Message CREATE_FAILED = "Failed to create new locale.";
const Message DUPLICATE_FAILED = "Failed to duplicate locale.";
const Message LOCALE_IMPORT_FROM_FAILED = "Failed to import locale from '%1'.";
const Message LOCALE_IMPORT_FAILED = "Failed to import locale.";
const Message IMPORT_ERROR_CODE = "Error code";
const Message IMPORT_LINE_NUMBER = "Line number";
const Message IMPORT_DESCRIPTION = "Description";
const Message IMPORT_SOURCE = "Source";
const Message NAME_TAKEN = "The requested locale name is already taken.";
const Message RENAME_FAILED = "Failed to rename locale.";
const Message LOCALE_FILTER = "Locale (*.xml)";
const Message HTML_FILTER = "HTML Document (*.html)";
const Message EXPORT_FAILED = "Failed to export locale to '%1'.";
const Message SAVE_CHANGES_FOR = "Do you want to save the changes for '%1'?";
const Message SAVE_MODIFICATIONS = "Do you want to save your modifications?";
const Message TIP_CLOSE = "Click to close dialog.";
const Message TIP_LOCALE = "Choose the current locale.";
const Message TIP_NATIVE = "The built-in message.";
const Message TIP_TRANSLATION = "The translated message which is used in place of the built-in message.";
const Message TIP_FIND = "Enter text to find.";
const Message TIP_LIST = "The messages.";
const Message TIP_MATCH_CASE = "Does case sensitive search when enabled.";

constexpr char16_t MATCH_CASE_VALUE[] = u"match case";
constexpr char16_t LOCALE_FOLDER_VALUE[] = u"locale folder";
// Compared with a locale's description in isBuiltIn, so it is a plain constant and must not be
// translated.
constexpr char16_t BUILT_IN[] = u"Built-in";
// The Windows virtual key code of F3.
constexpr uintptr_t KEY_F3 = 0x72;
// Bounds the search for a free name in createLocale, so that it ends even if no locale can be
// created.
constexpr int32_t NAME_ATTEMPTS = 256;

// Gives eight digits whatever the value: 255 becomes 0x000000ff and -1 becomes 0xffffffff.
std::u16string hexCode(int32_t code) {
    static constexpr char16_t DIGITS[] = u"0123456789abcdef";
    std::u16string out = u"0x";
    for (int shift = 28; shift >= 0; shift -= 4) {
        out += DIGITS[(static_cast<uint32_t>(code) >> shift) & 0xF];
    }
    return out;
}

// Indexed by the character code, 0 to 32, with the space as the last entry. Code 127 lies outside
// the table, and displayText names it itself.
constexpr const char16_t* CONTROL_CODE_NAMES[33] = {
    u"<NUL>", u"<SOH>", u"<STX>", u"<ETX>", u"<EOT>", u"<ENQ>", u"<ACK>", u"<BEL>", u"<BS>",
    u"<HT>",  u"<LF>",  u"<VT>",  u"<FF>",  u"<CR>",  u"<SO>",  u"<SI>",  u"<DLE>", u"<DC1>",
    u"<DC2>", u"<DC3>", u"<DC4>", u"<NAK>", u"<SYN>", u"<ETB>", u"<CAN>", u"<EM>",  u"<SUB>",
    u"<ESC>", u"<FS>",  u"<GS>",  u"<RS>",  u"<US>",  u"<SP>",
};

void fillCell(ui::ListItem& item, const std::u16string& text) {
    // Answers only when the list asks for text and supplies a buffer. The size test also keeps
    // textMax - 1 from going negative, which would become a huge length after the cast.
    if ((item.mask & ui::LVIF_TEXT) == 0 || item.text == nullptr || item.textMax <= 0) {
        return;
    }
    // One place is kept for the terminator, which copy does not write: a buffer of 5 takes "Nati"
    // from "Native" and then the zero.
    const size_t n = std::min(text.size(), static_cast<size_t>(item.textMax - 1));
    text.copy(item.text, n);
    item.text[n] = 0;
}

// The open and save dialogs both use this key to remember the last folder; the match case setting
// lives under the dialog's own path instead.
RegistryKey openUiKey(RegistryKey::Access access) {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui", access,
                             RegistryKey::kDefaultView);
}

}  // namespace

namespace panels {

// The command range takes in the menu entries from CREATE_EMPTY to MODE_CONTROL_CODES, which the
// right-click handlers also pass straight to onCommand. Tooltip requests are accepted for every
// id, since such a notification may carry a window handle in place of a control number.
BEGIN_MESSAGE_MAP(LocalizationDialog, mfcutil::widgets::ApplicationDialog)
ON_COMMAND_RANGE(LocalizationDialog::CREATE_EMPTY, LocalizationDialog::MODE_CONTROL_CODES,
                 &LocalizationDialog::onCommand)
ON_EN_CHANGE(LocalizationDialog::FIND, &LocalizationDialog::onFindChanged)
ON_BN_CLICKED(LocalizationDialog::MATCH_CASE, &LocalizationDialog::onMatchCase)
ON_EN_CHANGE(LocalizationDialog::TRANSLATION, &LocalizationDialog::onTranslationChanged)
ON_EN_KILLFOCUS(LocalizationDialog::TRANSLATION, &LocalizationDialog::onTranslationKillFocus)
ON_CBN_SELCHANGE(LocalizationDialog::LOCALE, &LocalizationDialog::onLocaleSelected)
ON_NOTIFY(ui::LVN_GETDISPINFOW, LocalizationDialog::LIST, &LocalizationDialog::onGetDisplayInfo)
ON_NOTIFY(ui::LVN_ITEMCHANGED, LocalizationDialog::LIST, &LocalizationDialog::onItemChanged)
ON_NOTIFY(ui::NM_RCLICK, LocalizationDialog::LIST, &LocalizationDialog::onListRightClick)
ON_NOTIFY(ui::NM_RCLICK, LocalizationDialog::NATIVE, &LocalizationDialog::onNativeRightClick)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &LocalizationDialog::onToolTipText)
ON_WM_SIZE()
ON_MESSAGE(ui::WM_GETMINMAXINFO, &LocalizationDialog::onGetMinMaxInfo)
END_MESSAGE_MAP()

LocalizationDialog::LocalizationDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    // The listener list now refers to this object, so the destructor has to take it out again.
    addLocaleListener(this);
    // Set before getRegistryPath is called below; writeMatchCase uses the same path later.
    registrySubPath = u"ui\\internationalization dialog";
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(),
                                              RegistryKey::kRead, RegistryKey::kDefaultView);
    // A missing key or value counts as off.
    matchCase_ = !key.isNull() && key.getInteger(MATCH_CASE_VALUE).valueOr(0) != 0;
}

LocalizationDialog::~LocalizationDialog() { removeLocaleListener(this); }

// Ties the control members to the dialog's controls. Until then list_ has no window, a state that
// findNext and OnSize test for.
void LocalizationDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, FIND, find_);
    ui::DDX_Control(exchange, TRANSLATION, translation_);
    ui::DDX_Control(exchange, NATIVE, native_);
    ui::DDX_Control(exchange, LOCALE, locale_);
    ui::DDX_Control(exchange, MATCH_CASE, matchCaseBox_);
    ui::DDX_Control(exchange, LIST, list_);
}

bool LocalizationDialog::OnInitDialog() {
    // Runs first, because the lines below already work with the controls.
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    // A column's position here is the number that cellText later receives, so this order must
    // agree with the COLUMN constants and with the headers in applyTexts.
    const std::pair<const Message*, int32_t> columns[] = {{&COLUMN_INDEX_TEXT, 50},
                                                          {&COLUMN_NOTE_TEXT, 75},
                                                          {&COLUMN_NATIVE_TEXT, 400},
                                                          {&COLUMN_TRANSLATION_TEXT, 225}};
    for (int32_t i = 0; i < 4; ++i) {
        list_.InsertColumn(i, getMessageText(*columns[i].first), ui::LVCFMT_LEFT, columns[i].second);
    }
    list_.SetExtendedStyle(list_.GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_GRIDLINES |
                           ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_ONECLICKACTIVATE);
    // Fills rows_, so it has to come before the test for an empty list and the first selection.
    selectLocale(Locale::getDescription(getCurrentLocale()));
    if (!rows_.empty()) {
        // The selection change reaches showSelected, which fills the fields and sets selectedRow_;
        // the next line depends on that.
        selectInList(0);
    }
    translation_.EnableWindow(!isBuiltIn() && selectedRow_ >= 0);
    matchCaseBox_.SetCheck(matchCase_ ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    fillLocaleCombo();
    applyTexts();
    return true;
}

// No locale at all counts as built-in, so the callers that ask before enabling the field or
// deleting a translation treat both alike.
bool LocalizationDialog::isBuiltIn() const {
    return editedLocale_ == nullptr || Locale::getDescription(editedLocale_) == BUILT_IN;
}

bool LocalizationDialog::isModified(const std::u16string& name) const {
    // Looks the name up without adding it; a name that was never marked counts as unmodified.
    const auto found = modifiedLocales_.find(name);
    return found != modifiedLocales_.end() && found->second;
}

void LocalizationDialog::setModified(const std::u16string& name, bool modified) {
    modifiedLocales_[name] = modified;
}

// May be called again at any time to renew title, labels and column headers; before the window
// exists it does nothing.
void LocalizationDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    updateTitle();
    setItemText(MATCH_CASE, getMessageText(TRANSLATION_MATCH_CASE));
    setItemText(1072, getMessageText(TRANSLATION_NATIVE_LABEL));
    setItemText(1073, getMessageText(TRANSLATION_TRANSLATED_LABEL));
    setItemText(ui::IDOK, getMessageText(TRANSLATION_CLOSE));
    const Message* headers[] = {&COLUMN_INDEX_TEXT, &COLUMN_NOTE_TEXT, &COLUMN_NATIVE_TEXT,
                                &COLUMN_TRANSLATION_TEXT};
    for (int32_t i = 0; i < 4; ++i) {
        // A local, changeable string, because the column structure takes a pointer to writable
        // text; it has to live until SetColumn returns.
        std::u16string text = getMessageText(*headers[i]);
        ui::ListColumn column;
        column.mask = ui::LVCF_TEXT;
        column.text = text.data();
        list_.SetColumn(i, column);
    }
}

void LocalizationDialog::updateTitle() {
    if (m_hWnd == nullptr) {
        return;
    }
    const bool modified = isModified(Locale::getDescription(editedLocale_));
    const std::u16string path = editedLocale_ != nullptr ? editedLocale_->getSource() : std::u16string();
    if (!path.empty()) {
        setTitle(format(getMessageText(modified ? TRANSLATION_TITLE_FILE_MODIFIED : TRANSLATION_TITLE_FILE),
                        path));
    } else {
        setTitle(getMessageText(modified ? TRANSLATION_TITLE_MODIFIED : TRANSLATION_TITLE));
    }
}

// Computes a cell's text on demand, so the list holds no copy and shows what rows_ holds when it
// paints. A row or column out of range gives an empty text.
std::u16string LocalizationDialog::cellText(int32_t row, int32_t column) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) {
        return {};
    }
    const TranslationRow& r = rows_[static_cast<size_t>(row)];
    switch (column) {
        case COLUMN_INDEX:
            // Rows are counted from 1 for the user, so row 0 shows "1".
            return toText(row + 1);
        case COLUMN_NOTE: {
            // Comes before the other notes: a deprecated message shows this one even if its
            // translation has an error as well.
            if ((r.registration & MESSAGE_FROM_FILE) != 0) {
                return getMessageText(NOTE_DEPRECATED);
            }
            if (r.translation.empty() || (r.kind & MESSAGE_KIND_PRINTF) == 0) {
                return {};
            }
            // Compares the printf placeholders of both texts; a result of zero or more is the
            // position the note reports, and a negative one means that they agree.
            const std::ptrdiff_t mismatch = findPrintfMismatch(r.nativeText, r.translation);
            if (mismatch >= 0) {
                return format(getMessageText(NOTE_ERROR_AT), static_cast<uint32_t>(mismatch));
            }
            // Guards the calls of front and back below, which need a text that is not empty; the
            // translation was tested above.
            if (r.nativeText.empty()) {
                return {};
            }
            if (r.nativeText.front() == u' ') {
                return r.translation.front() != u' ' ? getMessageText(NOTE_BEGINNING_TRIMMED)
                                                     : std::u16string();
            }
            if (r.nativeText.back() == u' ' && r.translation.back() != u' ') {
                return getMessageText(NOTE_END_TRIMMED);
            }
            return {};
        }
        case COLUMN_NATIVE:
            return escapeNonASCII(r.nativeText);
        case COLUMN_TRANSLATION:
            return r.translation.empty() ? std::u16string() : escapeControlCharacters(r.translation);
        default:
            return {};
    }
}

// Mode 0 returns the text as it is, mode 1 names each control character and the space, and mode 2
// names control characters but keeps spaces and line breaks. "A B" becomes "A<SP>B" in mode 1 and
// stays "A B" in mode 2, while a tab becomes <HT> in both.
std::u16string LocalizationDialog::displayText(const std::u16string& text, int32_t mode) {
    if (mode == 0) {
        return text;
    }
    std::u16string out;
    for (const char16_t c : text) {
        const bool named = c <= 32 || c == 127;
        const bool kept = mode == 2 && (c == u'\n' || c == u'\r' || c == u' ');
        if (named && !kept) {
            // Code 127 is tested first because it would index past the 33 names.
            out += c == 127 ? u"<DEL>" : CONTROL_CODE_NAMES[c];
        } else {
            out += c;
        }
    }
    return out;
}

// Takes the raw text and applies the display mode here, so rows_ never holds the replaced
// characters and a change of mode needs only another call.
void LocalizationDialog::showNative(const std::u16string& text) {
    if (displayMode_ == 2) {
        native_.setText(displayText(text, 2));
    } else {
        native_.setMultilineText(displayText(text, displayMode_));
    }
}

void LocalizationDialog::showTranslation(const std::u16string& text) {
    // Setting the text makes the field report a change. The flag tells onTranslationChanged that
    // the user did not type it; otherwise each newly shown row would count as edited.
    settingTranslation_ = true;
    translation_.setMultilineText(text);
    settingTranslation_ = false;
}

void LocalizationDialog::onGetDisplayInfo(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    // The notification header is the first part of the larger structure, so the pointer can be
    // converted to it.
    auto* info = reinterpret_cast<ui::NotifyListDisplayInfo*>(header);
    fillCell(info->item, cellText(info->item.item, info->item.subItem));
}

void LocalizationDialog::onItemChanged(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    // Skips the moment in selectInList when no row is selected.
    if (!movingSelection_) {
        showSelected();
    }
}

void LocalizationDialog::showSelected() {
    // Has to run before selectedRow_ changes, as the pending text belongs to the row that was
    // selected until now.
    commitTranslation();
    const int32_t item = list_.GetNextItem(-1, ui::LVNI_SELECTED);
    // With no selection the fields are emptied and the translation is locked, so that nothing can
    // be typed without a row to hold it.
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        native_.clear();
        showTranslation(u"");
        translation_.EnableWindow(false);
        selectedRow_ = -1;
        return;
    }
    const TranslationRow& row = rows_[static_cast<size_t>(item)];
    showNative(row.nativeText);
    showTranslation(row.translation);
    translation_.EnableWindow(!isBuiltIn());
    selectedRow_ = item;
    // Selecting a row forgets the last match. Code that wants to keep a find position must
    // therefore set it after selectInList, as findNext does.
    nativeFindPosition_ = -1;
    translationFindPosition_ = -1;
}

void LocalizationDialog::selectInList(int32_t row) {
    // The empty selection between the old row and the new one shows nothing:
    // it would disable the translation field, and the focus in it with it.
    movingSelection_ = true;
    // Index -1 addresses all items, so the old selection and focus are cleared together.
    list_.SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    movingSelection_ = false;
    // This change is not suppressed: it leads to showSelected, which commits the old row, fills
    // the fields and sets selectedRow_.
    list_.SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list_.EnsureVisible(row, false);
}

// Typing only raises the flag; the row and the locale are written once, on commit, and not at
// every keystroke.
void LocalizationDialog::onTranslationChanged() {
    if (!settingTranslation_) {
        pendingEdit_ = true;
    }
}

void LocalizationDialog::onTranslationKillFocus() { commitTranslation(); }

// Writes the field's text to the selected row and to the locale. Without a pending edit it does
// nothing, so callers can use it freely before they move the selection, save or close.
void LocalizationDialog::commitTranslation() {
    if (!pendingEdit_) {
        return;
    }
    // Cleared before the checks below, so an edit that has no row or locale to go to is dropped
    // and not tried again.
    pendingEdit_ = false;
    if (selectedRow_ < 0 || static_cast<size_t>(selectedRow_) >= rows_.size() || editedLocale_ == nullptr) {
        return;
    }
    setModified(Locale::getDescription(editedLocale_), true);
    updateTitle();
    TranslationRow& row = rows_[static_cast<size_t>(selectedRow_)];
    // A multiline edit field ends lines with carriage return and line feed; the rows and the
    // locale hold the text without the carriage returns.
    row.translation = removeCarriageReturns(translation_.getText());
    editedLocale_->setMessage(row.id, row.translation);
    // The message takes a first and a last item; giving the same row twice repaints just that one.
    list_.SendMessage(ui::LVM_REDRAWITEMS, static_cast<ui::WParam>(selectedRow_), selectedRow_);
}

// Removes the translation from row and locale and marks the locale modified. It does not touch the
// field, so the caller empties that and clears pendingEdit_ first; otherwise the next commit would
// write the old text back.
void LocalizationDialog::untranslateSelectedRow() {
    if (selectedRow_ < 0 || static_cast<size_t>(selectedRow_) >= rows_.size() || editedLocale_ == nullptr) {
        return;
    }
    setModified(Locale::getDescription(editedLocale_), true);
    updateTitle();
    // Deleted, a message is untranslated again: the windows show its native
    // text, not an empty one.
    TranslationRow& row = rows_[static_cast<size_t>(selectedRow_)];
    row.translation.clear();
    editedLocale_->resetMessage(row.id);
    list_.SendMessage(ui::LVM_REDRAWITEMS, static_cast<ui::WParam>(selectedRow_), selectedRow_);
}

// Makes the named locale the edited one and rebuilds the rows, their index and, once there is a
// window, the list. The selected position is kept if it still exists.
void LocalizationDialog::selectLocale(const std::u16string& name) {
    const int32_t remembered = selectedRow_;
    // An uncommitted edit is dropped here, so createLocale, openLocales and renameEditedLocale
    // commit before they call this. The position is cleared with it, since the rows it refers to
    // are about to be replaced.
    pendingEdit_ = false;
    selectedRow_ = -1;
    nativeFindPosition_ = -1;
    translationFindPosition_ = -1;
    if (m_hWnd != nullptr) {
        native_.clear();
        showTranslation(u"");
        translation_.EnableWindow(false);
    }
    editedLocale_ = findLocale(name);
    updateTitle();

    std::vector<std::string> texts = getNativeTexts();
    // Byte-wise, a shorter prefix first.
    std::sort(texts.begin(), texts.end());
    rows_.assign(texts.size(), TranslationRow());
    // The reverse of the sorted rows, from message id to row: if the message with id 7 is sorted
    // to row 3, entry 7 holds 3.
    rowOfMessage_.assign(texts.size(), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        TranslationRow& row = rows_[i];
        row.id = findMessageId(std::string_view(texts[i]));
        row.registration = (getMessageFlags(row.id) & MESSAGE_FROM_FILE) != 0 ? 1 : 0;
        row.kind = getMessageKind(row.id);
        row.nativeText = toWide(texts[i]);
        if (editedLocale_ != nullptr) {
            const LocaleMessage* message = editedLocale_->getMessage(row.id);
            // A message without a translation leaves the row's text empty, and an empty text is
            // what the search for untranslated rows looks for.
            if ((message->state & LOCALE_MESSAGE_UNTRANSLATED) == 0) {
                row.translation = message->text;
            }
        }
        // An id beyond the table gets no entry; the lookups test the same bound.
        if (row.id < rowOfMessage_.size()) {
            rowOfMessage_[row.id] = static_cast<int32_t>(i);
        }
    }
    // Up to here no window is needed, so the rows can be used before the dialog is shown.
    if (m_hWnd == nullptr) {
        return;
    }
    // When the list has to shrink it is emptied, so all its items count as new below.
    if (list_.GetItemCount() > static_cast<int32_t>(rows_.size())) {
        list_.DeleteAllItems();
    }
    // Only added items need their cells set up: growing from 100 to 120 rows handles items 100 to
    // 119, and the others keep their callbacks.
    const int32_t before = list_.GetItemCount();
    list_.setItemCount(static_cast<int32_t>(rows_.size()));
    // Every cell of a new item asks for its text, not only the first.
    for (int32_t item = before; item < list_.GetItemCount(); ++item) {
        for (int32_t column = COLUMN_NOTE; column <= COLUMN_TRANSLATION; ++column) {
            ui::ListItem cell;
            cell.mask = ui::LVIF_TEXT;
            cell.item = item;
            cell.subItem = column;
            // Tells the list to ask for the text when it needs it, which leads to onGetDisplayInfo
            // and cellText.
            cell.text = ui::LPSTR_TEXTCALLBACKW;
            list_.SetItem(cell);
        }
    }
    // Items that stay still show the old locale's text until they are painted again.
    list_.redrawVisibleItems();
    // Returns to the row selected before, so that switching locales shows the same message in the
    // other language. The fields are filled directly as well, whether or not the list reports a
    // change of selection.
    if (remembered >= 0 && static_cast<size_t>(remembered) < rows_.size()) {
        selectInList(remembered);
        const TranslationRow& row = rows_[static_cast<size_t>(remembered)];
        showNative(row.nativeText);
        showTranslation(row.translation);
        translation_.EnableWindow(!isBuiltIn());
        selectedRow_ = remembered;
    }
}

// Rebuilds the names and marks the edited locale. Windows sends no selection message for
// SetCurSel, so this does not load the locale again through onLocaleSelected.
void LocalizationDialog::fillLocaleCombo() {
    locale_.SetCurSel(-1);
    locale_.ResetContent();
    std::vector<std::u16string> names = getLocaleNames();
    std::sort(names.begin(), names.end());
    const std::u16string edited = Locale::getDescription(editedLocale_);
    for (size_t i = 0; i < names.size(); ++i) {
        locale_.AddString(names[i]);
        if (editedLocale_ != nullptr && names[i] == edited) {
            locale_.SetCurSel(static_cast<int32_t>(i));
        }
    }
}

void LocalizationDialog::onLocaleSelected() {
    const int32_t selected = locale_.GetCurSel();
    // GetCurSel gives -1 when nothing is chosen.
    if (selected >= 0) {
        selectLocale(locale_.getItemText(selected));
    }
}

void LocalizationDialog::onMatchCase() {
    matchCase_ = matchCaseBox_.GetCheck() == ui::BST_CHECKED;
    writeMatchCase();
}

// Called at each click on the box, not on closing, so the choice outlives a cancelled dialog. If
// the key cannot be opened, the choice holds for this dialog only.
void LocalizationDialog::writeMatchCase() const {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(), RegistryKey::kWrite,
                                        RegistryKey::kDefaultView);
    if (!key.isNull()) {
        key.setInteger(MATCH_CASE_VALUE, matchCase_ ? 1u : 0u);
    }
}

// Uses the case rules of the program's current locale, not of the one being edited; without a
// current locale the text stays as it is.
std::u16string LocalizationDialog::lowered(const std::u16string& text) const {
    const Locale* current = getCurrentLocale();
    return current != nullptr ? current->toLowerCase(text) : text;
}

// Searches on from the start of the last match and not behind it, so a longer search text can
// still match in the same place.
void LocalizationDialog::onFindChanged() {
    findText_ = find_.getText();
    findNext();
}

// Moves one character past the last match: after a hit at 4 the search starts at 5. After a hit in
// the native text, the translation of that row is still to be searched from its beginning. A
// position of -1 means that there is no match to move past.
void LocalizationDialog::findNextCommand() {
    if (nativeFindPosition_ == -1) {
        translationFindPosition_ = translationFindPosition_ == -1 ? -1 : translationFindPosition_ + 1;
    } else {
        ++nativeFindPosition_;
        translationFindPosition_ = 0;
    }
    findNext();
}

void LocalizationDialog::findNext() {
    // The list's own selection counts; selectedRow_ serves while the list has no window.
    const int32_t selected =
        list_.m_hWnd != nullptr ? list_.GetNextItem(-1, ui::LVNI_SELECTED) : selectedRow_;
    if (selected < 0 || rows_.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(rows_.size());
    // With no search text, the next untranslated row is sought, from the row after the selected
    // one round to the selected row itself, which comes last.
    if (findText_.empty()) {
        int32_t found = -1;
        for (int32_t r = selected + 1; r < count && found < 0; ++r) {
            found = rows_[static_cast<size_t>(r)].translation.empty() ? r : -1;
        }
        for (int32_t r = 0; r <= selected && found < 0; ++r) {
            found = rows_[static_cast<size_t>(r)].translation.empty() ? r : -1;
        }
        if (found < 0) {
            return;
        }
        commitTranslation();
        selectInList(found);
        native_.selectNone();
        translation_.select(0, 0);
        // Set after selectInList, because the selection change resets both positions to -1.
        nativeFindPosition_ = -1;
        translationFindPosition_ = 0;
        selectedRow_ = found;
        return;
    }
    const std::u16string pattern = matchCase_ ? findText_ : lowered(findText_);
    auto search = [&](const std::u16string& text, int64_t start) -> int64_t {
        // A start of -1 means that this text is to be skipped on the first row visited.
        if (start < 0 || static_cast<size_t>(start) > text.size()) {
            return -1;
        }
        const size_t at = (matchCase_ ? text : lowered(text)).find(pattern, static_cast<size_t>(start));
        return at == std::u16string::npos ? -1 : static_cast<int64_t>(at);
    };
    // The selected row from the last match on, the rows after it, then from the top round to it.
    int64_t nativeStart = nativeFindPosition_;
    int64_t translationStart = translationFindPosition_;
    // Searches a row's native text and then its translation. The starting positions count only for
    // the first row visited; after that they are zero, so later rows are searched in full.
    auto visit = [&](int32_t r, bool& inNative, int64_t& at) {
        const TranslationRow& row = rows_[static_cast<size_t>(r)];
        at = search(row.nativeText, nativeStart);
        inNative = at >= 0;
        if (!inNative) {
            at = search(row.translation, translationStart);
        }
        nativeStart = 0;
        translationStart = 0;
        return at >= 0;
    };
    int32_t found = -1;
    bool inNative = false;
    int64_t at = -1;
    for (int32_t r = selected; r < count && found < 0; ++r) {
        found = visit(r, inNative, at) ? r : -1;
    }
    // Takes in the selected row once more, now from its beginning, so matches ahead of the
    // starting point are found at the end of the round.
    for (int32_t r = 0; r <= selected && found < 0; ++r) {
        found = visit(r, inNative, at) ? r : -1;
    }
    if (found < 0) {
        return;
    }
    // The edit belongs to the old row, so it is committed before the selection moves. The match is
    // selected and its position stored afterwards, because moving the selection refills the fields
    // and resets the positions.
    commitTranslation();
    selectInList(found);
    selectedRow_ = found;
    const auto length = static_cast<int32_t>(findText_.size());
    if (inNative) {
        native_.select(static_cast<int32_t>(at), static_cast<int32_t>(at) + length);
        translation_.selectNone();
        nativeFindPosition_ = at;
        translationFindPosition_ = 0;
    } else {
        native_.selectNone();
        translation_.select(static_cast<int32_t>(at), static_cast<int32_t>(at) + length);
        // With -1 the next search skips this row's native text and goes on in its translation.
        nativeFindPosition_ = -1;
        translationFindPosition_ = at;
    }
}

// Moves to a row on request from outside the list. The current row is left alone, so its edit,
// cursor and find position survive a repeated request.
void LocalizationDialog::selectRow(int32_t row) {
    if (row == selectedRow_ || row < 0 || static_cast<size_t>(row) >= rows_.size() || m_hWnd == nullptr) {
        return;
    }
    commitTranslation();
    selectInList(row);
    native_.selectNone();
    translation_.selectNone();
    nativeFindPosition_ = -1;
    translationFindPosition_ = -1;
    selectedRow_ = row;
}

void LocalizationDialog::selectMessageByText(const std::u16string& text) {
    const auto count = static_cast<int32_t>(rows_.size());
    // Starts at the selected row and wraps, so the nearest of several equal translations from
    // there on wins: with 10 rows and row 8 selected the order is 8, 9, 0, 1 and so on. With no
    // rows the loop does not run, so nothing is divided by zero.
    const int32_t from = std::max(selectedRow_, 0);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r = (from + i) % count;
        if (!rows_[static_cast<size_t>(r)].translation.empty() &&
            rows_[static_cast<size_t>(r)].translation == text) {
            selectRow(r);
            return;
        }
    }
    // Tried only when no translation matches: the text may be a native one. An id of 0 is taken as
    // no message.
    const uint32_t id = findMessageId(std::u16string_view(text));
    if (id != 0 && id < rowOfMessage_.size()) {
        selectRow(rowOfMessage_[id]);
    }
}

void LocalizationDialog::messageRequested(const uint32_t& id) {
    if (id != 0 && id < rowOfMessage_.size()) {
        selectRow(rowOfMessage_[id]);
    }
}

void LocalizationDialog::textSelected(const std::u16string& text) { selectMessageByText(text); }

// Sees key presses before the controls do. Returning true swallows the key, and keys not handled
// here go on to the base class.
bool LocalizationDialog::PreTranslateMessage(ui::Message& message) {
    if (message.message != ui::WM_KEYDOWN || m_hWnd == nullptr) {
        return mfcutil::widgets::ApplicationDialog::PreTranslateMessage(message);
    }
    // The state is negative while the key is held down.
    const bool ctrl = ui::getKeyState(ui::VK_CONTROL) < 0;
    const uintptr_t key = message.wParam;
    if (key == KEY_F3) {
        findNextCommand();
        return true;
    }
    if (ctrl && key == 'S') {
        save();
        return true;
    }
    // Only for the list, so Delete still removes characters in the text fields. The key is
    // swallowed even when there is nothing to delete.
    if (message.window == list_.m_hWnd && key == ui::VK_DELETE && !ctrl) {
        if (!isBuiltIn() && selectedRow_ >= 0 && !translation_.getText().empty()) {
            // The field is emptied and the flag cleared before the row is reset, so that no later
            // commit writes a text for this message.
            showTranslation(u"");
            pendingEdit_ = false;
            untranslateSelectedRow();
        }
        return true;
    }
    const bool inFields = message.window == native_.m_hWnd || message.window == translation_.m_hWnd;
    // Enter or Ctrl+Down goes to the next row and Ctrl+Up to the one before, without wrapping at
    // either end. Swallowing Enter also keeps it from pressing the default button.
    if (inFields &&
        ((key == ui::VK_RETURN && !ctrl) || (key == ui::VK_DOWN && ctrl) || (key == ui::VK_UP && ctrl))) {
        const int32_t next = key == ui::VK_UP ? selectedRow_ - 1 : selectedRow_ + 1;
        if (selectedRow_ >= 0 && next >= 0 && static_cast<size_t>(next) < rows_.size()) {
            selectInList(next);
        }
        return true;
    }
    if (message.window == translation_.m_hWnd && key == ui::VK_SPACE && ctrl) {
        if (selectedRow_ >= 0) {
            // Takes the native text over as a first translation. showTranslation hides the change
            // from the edit handler, so the pending flag is raised by hand; without it the copy
            // would never be committed.
            showTranslation(rows_[static_cast<size_t>(selectedRow_)].nativeText);
            pendingEdit_ = true;
        }
        return true;
    }
    return mfcutil::widgets::ApplicationDialog::PreTranslateMessage(message);
}

void LocalizationDialog::onNativeRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    const ui::MenuHandle menu = ui::createPopupMenu();
    const std::pair<uint32_t, const Message*> items[] = {{MODE_NORMAL, &MODE_NORMAL_TEXT},
                                                         {MODE_SPACES, &MODE_SPACES_TEXT},
                                                         {MODE_CONTROL_CODES, &MODE_CONTROL_CODES_TEXT}};
    for (const auto& [id, text] : items) {
        const std::u16string label = getMessageText(*text);
        // The distance from MODE_NORMAL is the display mode, so the three menu ids must stay
        // consecutive and in this order; onCommand does the same sum.
        const bool current = static_cast<int32_t>(id - MODE_NORMAL) == displayMode_;
        ui::appendMenu(menu, ui::MF_STRING | (current ? ui::MF_CHECKED : ui::MF_UNCHECKED), id,
                       label.c_str());
    }
    native_.SetFocus();
    const uint32_t chosen = trackPopupMenuAtCursor(this, menu);
    ui::destroyMenu(menu);
    // Zero means that the menu was closed without a choice.
    if (chosen != 0) {
        onCommand(chosen);
    }
}

void LocalizationDialog::onListRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    const ui::MenuHandle menu = ui::createPopupMenu();
    auto item = [&](uint32_t id, const std::u16string& label, bool enabled, bool checked) {
        ui::appendMenu(menu,
                       ui::MF_STRING | (enabled ? ui::MF_ENABLED : ui::MF_GRAYED) |
                           (checked ? ui::MF_CHECKED : ui::MF_UNCHECKED),
                       id, label.c_str());
    };
    // Saving writes to the locale's own file, so it is offered only when there is one; a new
    // locale has to go through "Save as" first.
    const bool hasPath = editedLocale_ != nullptr && !editedLocale_->getSource().empty();
    item(CREATE_EMPTY, getMessageText(MENU_CREATE_EMPTY), true, false);
    item(DUPLICATE, getMessageText(MENU_DUPLICATE), true, false);
    item(OPEN, getMessageText(MENU_OPEN), true, false);
    ui::appendMenu(menu, ui::MF_SEPARATOR, 0, nullptr);
    item(SAVE, getMessageText(MENU_SAVE), hasPath, false);
    item(SAVE_AS, getMessageText(MENU_SAVE_AS), editedLocale_ != nullptr, false);
    item(KEEP_DEPRECATED, getMessageText(MENU_KEEP_DEPRECATED), true, keepDeprecated_);
    ui::appendMenu(menu, ui::MF_SEPARATOR, 0, nullptr);
    item(RENAME, getMessageText(MENU_RENAME), editedLocale_ != nullptr, false);
    ui::appendMenu(menu, ui::MF_SEPARATOR, 0, nullptr);
    item(UPDATE, getMessageText(MENU_UPDATE), true, false);
    ui::appendMenu(menu, ui::MF_SEPARATOR, 0, nullptr);
    // Windows shows what follows the tab at the right as the shortcut. It is a label only; F3
    // itself is handled in PreTranslateMessage.
    item(FIND_NEXT, getMessageText(MENU_FIND_NEXT) + u"\tF3", true, false);
    // Greyed where the desktop has no character map to start.
    item(CHARACTER_MAP, getMessageText(MENU_CHARACTER_MAP), !findCharacterMap().empty(), false);
    const uint32_t chosen = trackPopupMenuAtCursor(this, menu);
    ui::destroyMenu(menu);
    if (chosen != 0) {
        onCommand(chosen);
    }
}

// Carries out menu commands, whether they come through the message map or from the right-click
// handlers. Unknown ids are ignored.
void LocalizationDialog::onCommand(uint32_t id) {
    switch (id) {
        case CREATE_EMPTY:
        case DUPLICATE:
            createLocale(id == DUPLICATE);
            break;
        case OPEN:
            openLocales();
            break;
        case RENAME:
            renameEditedLocale();
            break;
        case SAVE:
            save();
            break;
        case SAVE_AS:
            // The title is renewed because a save can change both the path and the modified mark
            // it shows.
            if (saveLocaleAs(editedLocale_)) {
                updateTitle();
            }
            break;
        case KEEP_DEPRECATED:
            keepDeprecated_ = !keepDeprecated_;
            break;
        case UPDATE:
            notifyLocaleChanged(getCurrentLocale());
            break;
        case FIND_NEXT:
            findNextCommand();
            break;
        case CHARACTER_MAP:
            startProgram(findCharacterMap());
            break;
        case MODE_NORMAL:
        case MODE_SPACES:
        case MODE_CONTROL_CODES:
            displayMode_ = static_cast<int32_t>(id - MODE_NORMAL);
            // Shows the selected row again in the new mode; nothing in the row or the locale
            // changes.
            if (selectedRow_ >= 0) {
                showNative(rows_[static_cast<size_t>(selectedRow_)].nativeText);
            }
            break;
        default:
            break;
    }
}

void LocalizationDialog::showError(const std::u16string& text) {
    mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(TRANSLATION_TITLE), text);
}

void LocalizationDialog::createLocale(bool duplicate) {
    commitTranslation();
    Locale* created = nullptr;
    std::u16string name;
    // Tries numbered names until one is free and the locale is made. The counter is a member, so
    // later calls go on from where this one stopped: if number 3 is taken, 4 is tried. Duplicating
    // without an edited locale creates nothing and ends in the error below.
    for (int32_t attempt = 0; attempt < NAME_ATTEMPTS && created == nullptr; ++attempt) {
        name = format(getMessageText(UNNAMED), unnamedCounter_++);
        if (findLocale(name) != nullptr) {
            continue;
        }
        if (!duplicate) {
            created = findOrCreateLocale(name);
        } else if (editedLocale_ != nullptr) {
            created = copyLocale(name, editedLocale_);
        }
    }
    if (created == nullptr) {
        showError(getMessageText(duplicate ? DUPLICATE_FAILED : CREATE_FAILED));
        return;
    }
    // A new locale has no file yet, so it is marked at once and closing the dialog asks about it.
    setModified(name, true);
    // Comes before fillLocaleCombo, which marks whichever locale is the edited one.
    selectLocale(name);
    fillLocaleCombo();
}

void LocalizationDialog::openLocales() {
    commitTranslation();
    RegistryKey key = openUiKey(RegistryKey::kReadWrite);
    mfcutil::widgets::OpenFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.title = getMessageText(OPEN_TITLE);
    dialog.folder = key.getText(LOCALE_FOLDER_VALUE).valueOr(u"");
    dialog.addFilter(getMessageText(ALL_FILTER), u"*.*");
    dialog.addFilter(getMessageText(LOCALE_FILTER), u"*.xml");
    dialog.selectedFilterDescription = getMessageText(LOCALE_FILTER);
    dialog.defaultExtension = u"xml";
    dialog.options = mfcutil::widgets::OpenFileDialog::PATH_MUST_EXIST |
                     mfcutil::widgets::OpenFileDialog::FILE_MUST_EXIST |
                     mfcutil::widgets::OpenFileDialog::MULTIPLE;
    if (!dialog.run()) {
        return;
    }
    // Stored only after a choice was made; a cancelled dialog leaves the remembered folder alone.
    key.setText(LOCALE_FOLDER_VALUE, dialog.folder);
    std::vector<std::u16string> files = dialog.files;
    // A result that gives only a path and no list is turned into a list of one, so the loop below
    // covers both.
    if (files.empty() && !dialog.path.empty()) {
        files.push_back(getFilename(dialog.path));
    }
    Locale* last = nullptr;
    for (const std::u16string& file : files) {
        const std::u16string path = combinePath(dialog.folder, file);
        // A file that cannot be read leaves the others to be read.
        try {
            // Another XML document than a locale is refused, not read as a nameless locale.
            if (Locale* read = importLocale(path)) {
                // After the loop the last file that could be read becomes the edited locale; if
                // none could, the view stays as it was.
                last = read;
            } else {
                showError(format(getMessageText(LOCALE_IMPORT_FROM_FAILED), path));
            }
        } catch (const DOM::SAXParseException& failure) {
            // Shows the parser's code, line and reason so that the user can find the place in the
            // file; the handler after this one gives only the general message.
            showError(getMessageText(LOCALE_IMPORT_FAILED) + u"\n\n" + getMessageText(IMPORT_ERROR_CODE) +
                      u": " + hexCode(failure.errorCode) + u"\n" + getMessageText(IMPORT_LINE_NUMBER) +
                      u": " + toText(failure.line) + u"\n" + getMessageText(IMPORT_DESCRIPTION) + u": " +
                      failure.reason + u"\n" + getMessageText(IMPORT_SOURCE) + u": " + path);
        } catch (const Exception&) {
            showError(getMessageText(LOCALE_IMPORT_FAILED));
        }
    }
    if (last != nullptr) {
        selectLocale(Locale::getDescription(last));
        fillLocaleCombo();
    }
}

void LocalizationDialog::renameEditedLocale() {
    if (editedLocale_ == nullptr) {
        return;
    }
    commitTranslation();
    const std::u16string old = Locale::getDescription(editedLocale_);
    RenameLocaleDialog dialog(this);
    dialog.name = old;
    dialog.country = Locale::getCountry(editedLocale_);
    dialog.information = Locale::getMeta(editedLocale_);
    // Confirming without a change counts as cancelling, so the locale is not marked modified for
    // nothing.
    if (dialog.DoModal() != ui::IDOK ||
        (dialog.name == old && dialog.country == Locale::getCountry(editedLocale_) &&
         dialog.information == Locale::getMeta(editedLocale_))) {
        return;
    }
    // Country and information can change without touching the locale table, so neither a rename
    // nor a new list is needed.
    if (dialog.name == old) {
        editedLocale_->setCountry(dialog.country);
        editedLocale_->setMeta(dialog.information);
        setModified(old, true);
        applyTexts();
        return;
    }
    if (findLocale(dialog.name) != nullptr) {
        showError(getMessageText(NAME_TAKEN));
        return;
    }
    if (!renameLocale(old, dialog.name)) {
        showError(getMessageText(RENAME_FAILED));
        return;
    }
    editedLocale_->setCountry(dialog.country);
    editedLocale_->setMeta(dialog.information);
    // The marks are stored by name. If the old one stayed, closing would ask about a locale that
    // can no longer be found.
    modifiedLocales_.erase(old);
    setModified(dialog.name, true);
    // Looks the locale up again under its new name.
    selectLocale(dialog.name);
    fillLocaleCombo();
}

// Writes the edited locale back to its own file. Without a locale or a file it returns false and
// does not open the "Save as" dialog; if the write fails, the modified mark stays.
bool LocalizationDialog::save() {
    commitTranslation();
    if (editedLocale_ == nullptr || editedLocale_->getSource().empty()) {
        return false;
    }
    const std::u16string path = editedLocale_->getSource();
    if (!saveLocale(editedLocale_, path, saveFlags())) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(TRANSLATION_TITLE),
                                           format(getMessageText(EXPORT_FAILED), path));
        return false;
    }
    setModified(Locale::getDescription(editedLocale_), false);
    updateTitle();
    return true;
}

// Asks for a file and writes either the locale itself or an HTML page made from it, depending on
// the chosen filter. The locale is a parameter because OnOK also uses this for locales other than
// the edited one.
bool LocalizationDialog::saveLocaleAs(Locale* locale) {
    if (locale == nullptr) {
        return false;
    }
    RegistryKey key = openUiKey(RegistryKey::kReadWrite);
    mfcutil::widgets::SaveFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.title = getMessageText(SAVE_TITLE);
    dialog.folder = key.getText(LOCALE_FOLDER_VALUE).valueOr(u"");
    dialog.addFilter(getMessageText(LOCALE_FILTER), u"*.xml");
    dialog.addFilter(getMessageText(HTML_FILTER), u"*.html");
    dialog.selectedFilterDescription = getMessageText(LOCALE_FILTER);
    dialog.defaultExtension = u"xml";
    dialog.options = mfcutil::widgets::SaveFileDialog::OVERWRITE_PROMPT;
    if (!dialog.run()) {
        return false;
    }
    if (dialog.getSelectedFilter() == getMessageText(HTML_FILTER)) {
        // An export, not a save: the locale keeps its path and its mark.
        if (!exportHTML(locale, dialog.path)) {
            mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(TRANSLATION_TITLE),
                                               format(getMessageText(EXPORT_FAILED), dialog.path));
            return true;
        }
        key.setText(LOCALE_FOLDER_VALUE, dialog.folder);
        return true;
    }
    // Only a locale that was written counts as saved: its mark stays otherwise.
    if (!saveLocale(locale, dialog.path, saveFlags())) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(TRANSLATION_TITLE),
                                           format(getMessageText(EXPORT_FAILED), dialog.path));
        return false;
    }
    // Set only after a successful write; from then on a plain save goes to this file.
    locale->setSource(dialog.path);
    setModified(Locale::getDescription(locale), false);
    key.setText(LOCALE_FOLDER_VALUE, dialog.folder);
    return true;
}

bool LocalizationDialog::exportHTML(Locale* locale, const std::u16string& path) const {
    try {
        // Declared before the DOM nodes so that it is destroyed after them: they need COM to be
        // running until they are released.
        ComInitializer com;
        DOM::Node stylesheet;
        std::u16string error;
        if (!com.isInitialized() || !DOM::createDocument(stylesheet) ||
            !report::loadStylesheet(stylesheet,
                                    combinePath(report::getStylesheetFolder(), u"locale2html.xsl"), error)) {
            return false;
        }
        const DOM::Node document = createLocaleDocument(locale, saveFlags());
        if (document.isEmpty()) {
            return false;
        }
        // The page appears whole or not at all.
        ReplacingFileOutputStream output(path);
        if (!DOM::transformNode(document, stylesheet, output)) {
            return false;
        }
        // The last step, reached only when the transformation succeeded; on the earlier returns
        // the output is never committed.
        output.commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Asks about each modified locale in turn and closes only if all those the user wanted saved were
// saved.
void LocalizationDialog::OnOK() {
    commitTranslation();
    // The names are collected first because saving changes the marks in the map during the loop
    // below.
    std::vector<std::u16string> modified;
    for (const auto& [name, marked] : modifiedLocales_) {
        if (marked) {
            modified.push_back(name);
        }
    }
    bool unsaved = false;
    for (const std::u16string& name : modified) {
        const QuestionAnswer answer = mfcutil::widgets::askQuestion(
            m_hWnd, getMessageText(TRANSLATION_TITLE), format(getMessageText(SAVE_CHANGES_FOR), name),
            QuestionButtons::YesNoCancel);
        if (answer == QuestionAnswer::Cancel) {
            // Cancel stops the closing; locales already saved in this round stay saved.
            return;
        }
        if (answer != QuestionAnswer::Yes) {
            // A refused locale keeps its mark but does not count as unsaved, so it does not hold
            // the dialog open.
            continue;
        }
        Locale* locale = findLocale(name);
        if (locale == nullptr) {
            continue;
        }
        if (!locale->getSource().empty()) {
            if (saveLocale(locale, locale->getSource(), saveFlags())) {
                setModified(name, false);
            } else {
                mfcutil::widgets::showErrorMessage(
                    m_hWnd, getMessageText(TRANSLATION_TITLE),
                    format(getMessageText(EXPORT_FAILED), locale->getSource()));
            }
        } else {
            saveLocaleAs(locale);
        }
        // A locale the user wanted saved and that was not (a failed write, a
        // cancelled save dialog) keeps the editor open with its work.
        unsaved = unsaved || isModified(name);
    }
    updateTitle();
    if (unsaved) {
        return;
    }
    // Tells listeners before the dialog ends, so that the rest of the program can show the new
    // texts.
    notifyLocaleChanged(getCurrentLocale());
    EndDialog(ui::IDOK);
}

void LocalizationDialog::OnCancel() {
    // Text still in the field has to be committed first, or the check for modifications would miss
    // it.
    commitTranslation();
    const bool anyModified = std::any_of(modifiedLocales_.begin(), modifiedLocales_.end(),
                                         [](const auto& entry) { return entry.second; });
    if (!anyModified) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    switch (mfcutil::widgets::askQuestion(m_hWnd, getMessageText(TRANSLATION_TITLE),
                                          getMessageText(SAVE_MODIFICATIONS), QuestionButtons::YesNoCancel)) {
        case QuestionAnswer::Yes:
            // Goes on to ask about each locale by name, so the dialog may still stay open.
            OnOK();
            break;
        case QuestionAnswer::No:
            // Only the writing to files is skipped: committed texts are already in the loaded
            // locales and are not taken back here.
            EndDialog(ui::IDCANCEL);
            break;
        default:
            break;
    }
}

// Gives no value, as opposed to an empty text, when tooltips are turned off or the control has
// none.
std::optional<std::u16string> LocalizationDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    const Message* tip = nullptr;
    switch (controlId) {
        case ui::IDOK:
            tip = &TIP_CLOSE;
            break;
        case LOCALE:
            tip = &TIP_LOCALE;
            break;
        case NATIVE:
            tip = &TIP_NATIVE;
            break;
        case TRANSLATION:
            tip = &TIP_TRANSLATION;
            break;
        case FIND:
            tip = &TIP_FIND;
            break;
        case LIST:
            tip = &TIP_LIST;
            break;
        case MATCH_CASE:
            tip = &TIP_MATCH_CASE;
            break;
        default:
            return std::nullopt;
    }
    return getMessageText(*tip);
}

bool LocalizationDialog::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

// Keeps the window from being dragged smaller than the layout in OnSize is meant for.
ui::LResult LocalizationDialog::onGetMinMaxInfo(ui::WParam, ui::LParam lParam) {
    if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam)) {
        info->minTrackSize = {MINIMUM_WIDTH, MINIMUM_HEIGHT};
    }
    return 0;
}

void LocalizationDialog::OnSize(uint32_t, int32_t cx, int32_t cy) {
    // Size messages can arrive before the controls exist, and a minimized window reports a size of
    // zero.
    if (list_.m_hWnd == nullptr || cx <= 0 || cy <= 0) {
        return;
    }
    // The combo and Close keep to the bottom; the fields and their labels stack
    // upward from them at their heights; the list fills what is left.
    constexpr int32_t MARGIN = 5;
    constexpr int32_t GAP = 3;
    auto rectOf = [&](int32_t id) {
        ui::Rect rect;
        ui::getWindowRect(getItemHandle(id), rect);
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        // Window rectangles come in screen coordinates, while place needs those of the dialog; the
        // null window stands for the screen.
        ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
        return ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    };
    auto place = [&](int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
        ui::setWindowPos(getItemHandle(id), nullptr, x, y, width, height,
                         ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    };
    const ui::Rect combo = rectOf(LOCALE);
    const ui::Rect close = rectOf(ui::IDOK);
    int32_t bottom = cy - MARGIN;
    place(LOCALE, MARGIN, bottom - combo.height(), combo.width(), combo.height());
    place(ui::IDOK, cx - MARGIN - close.width(), bottom - close.height(), close.width(), close.height());
    // The taller of the two controls sets the height of the bottom row: with a height of 400, a
    // combo of 21 and a button of 23, the next control ends at 395 - 23 - 3 = 369.
    bottom -= std::max(combo.height(), close.height()) + GAP;
    // Goes from the bottom up, so each field comes before its label: 1073 belongs to the
    // translation and 1072 to the native text.
    for (const int32_t id : {TRANSLATION, 1073, NATIVE, 1072}) {
        const ui::Rect rect = rectOf(id);
        place(id, MARGIN, bottom - rect.height(), cx - 2 * MARGIN, rect.height());
        bottom -= rect.height() + GAP;
    }
    const ui::Rect list = rectOf(LIST);
    // The top of the list stays where it is and only its height changes; in a very low window the
    // height stops at zero and does not turn negative.
    place(LIST, MARGIN, list.top, cx - 2 * MARGIN, std::max(bottom - list.top, 0));
    ui::invalidateRect(m_hWnd);
}

// Blocks until the dialog is closed. True means that it was shown, not that anything was saved;
// without an owner window it is not shown at all.
bool showLocalizationDialog(ui::WindowHandle owner) {
    if (owner == nullptr) {
        return false;
    }
    LocalizationDialog dialog(ui::CWnd::FromHandle(owner));
    dialog.DoModal();
    return true;
}

}  // namespace panels
