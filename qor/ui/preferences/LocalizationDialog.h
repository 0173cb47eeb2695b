#pragma once
// The translation editor: every registered text of the add-in beside its
// translation in one locale of the process-wide locale table, edited in place
// while the add-in runs. The list holds no texts of its own: each cell is made
// on request from the rows, which are rebuilt when the edited locale changes.
// Saving, the list's commands and the questions on closing are here too.
// Modal, interface thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/ListWidget.h"

class Locale;

namespace panels {

// One registered message of the program.
struct TranslationRow {
    uint32_t id = 0;
    // 1: known only from a locale file (deprecated).
    int32_t registration = 0;
    // The message kind bits of its native text.
    int32_t kind = 0;
    std::u16string nativeText;
    // Empty while the message is untranslated in the edited locale.
    std::u16string translation;
};

class LocalizationDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.localization";
    // The smallest size the window may be given, in pixels.
    static constexpr int32_t MINIMUM_WIDTH = 448;
    static constexpr int32_t MINIMUM_HEIGHT = 384;
    static constexpr int32_t LOCALE = 1060;
    static constexpr int32_t NATIVE = 1061;
    static constexpr int32_t TRANSLATION = 1062;
    static constexpr int32_t FIND = 1063;
    static constexpr int32_t LIST = 1065;
    static constexpr int32_t MATCH_CASE = 1417;

    // List columns.
    static constexpr int32_t COLUMN_INDEX = 0;
    static constexpr int32_t COLUMN_NOTE = 1;
    static constexpr int32_t COLUMN_NATIVE = 2;
    static constexpr int32_t COLUMN_TRANSLATION = 3;

    // Commands of the list's menu and of the native field's menu.
    static constexpr uint32_t CREATE_EMPTY = 16947;
    static constexpr uint32_t DUPLICATE = 16948;
    static constexpr uint32_t OPEN = 16949;
    static constexpr uint32_t SAVE = 16950;
    static constexpr uint32_t SAVE_AS = 16951;
    static constexpr uint32_t KEEP_DEPRECATED = 16952;
    static constexpr uint32_t RENAME = 16953;
    static constexpr uint32_t UPDATE = 16954;
    static constexpr uint32_t FIND_NEXT = 16956;
    static constexpr uint32_t CHARACTER_MAP = 16957;
    static constexpr uint32_t MODE_NORMAL = 16958;
    static constexpr uint32_t MODE_SPACES = 16959;
    static constexpr uint32_t MODE_CONTROL_CODES = 16960;

    explicit LocalizationDialog(platform::ui::CWnd* parent = nullptr);
    ~LocalizationDialog() override;

    bool OnInitDialog() override;
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    void messageRequested(const uint32_t& id) override;
    void textSelected(const std::u16string& text) override;

    // The rows of the locale of that name (a name of the table).
    void selectLocale(const std::u16string& name);
    void commitTranslation();
    // Delete: the selected row's message back to untranslated.
    void untranslateSelectedRow();
    // The locale through the stylesheet "locale2html.xsl" of the stylesheet
    // folder into the file, written whole or not at all; false on any failure.
    bool exportHTML(Locale* locale, const std::u16string& path) const;
    void updateTitle();
    void fillLocaleCombo();
    void findNext();
    // The find-next command: the positions move past the last match first.
    void findNextCommand();
    void selectRow(int32_t row);
    void selectMessageByText(const std::u16string& text);
    bool saveLocaleAs(Locale* locale);

    // The text of a list cell as the list shows it; empty outside the rows.
    std::u16string cellText(int32_t row, int32_t column) const;
    // The native text as the native field shows it in a display mode (0 normal,
    // 1 spaces and control codes by name, 2 control codes but line breaks by name).
    static std::u16string displayText(const std::u16string& text, int32_t mode);

    const std::vector<TranslationRow>& rows() const { return rows_; }
    int32_t selectedRow() const { return selectedRow_; }
    Locale* editedLocale() const { return editedLocale_; }
    bool isModified(const std::u16string& name) const;
    bool matchCase() const { return matchCase_; }
    int32_t displayMode() const { return displayMode_; }
    bool keepDeprecated() const { return keepDeprecated_; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;
    void onCommand(uint32_t id);
    void onFindChanged();
    void onMatchCase();
    void onTranslationChanged();
    void onTranslationKillFocus();
    void onLocaleSelected();
    void onGetDisplayInfo(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onItemChanged(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onListRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onNativeRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void OnSize(uint32_t type, int32_t cx, int32_t cy);
    platform::ui::LResult onGetMinMaxInfo(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Algorithm of the list's item change: the first selected item's texts.
    void showSelected();
    void showNative(const std::u16string& text);
    void showTranslation(const std::u16string& text);
    // Selects, focuses and shows the row in the list.
    void selectInList(int32_t row);
    void setModified(const std::u16string& name, bool modified);
    bool save();
    // A new locale under the next free "unnamed" name: empty, or a copy of the edited one.
    void createLocale(bool duplicate);
    void openLocales();
    void renameEditedLocale();
    void showError(const std::u16string& text);
    bool isBuiltIn() const;
    int32_t saveFlags() const { return keepDeprecated_ ? 3 : 0; }
    void writeMatchCase() const;
    std::u16string lowered(const std::u16string& text) const;

    int64_t nativeFindPosition_ = -1;
    int64_t translationFindPosition_ = -1;
    std::u16string findText_;
    std::map<std::u16string, bool> modifiedLocales_;
    std::vector<TranslationRow> rows_;
    std::vector<int32_t> rowOfMessage_;
    bool pendingEdit_ = false;
    int32_t selectedRow_ = -1;
    bool matchCase_ = false;
    Locale* editedLocale_ = nullptr;
    uint32_t unnamedCounter_ = 1;
    bool keepDeprecated_ = true;
    int32_t displayMode_ = 0;
    // Set while the editor writes into the translation field itself.
    bool settingTranslation_ = false;
    // Set while the list lets go of one row to take another.
    bool movingSelection_ = false;
    mfcutil::widgets::EditWidget find_;
    mfcutil::widgets::EditWidget translation_;
    mfcutil::widgets::ContextMenuEditWidget native_;
    mfcutil::widgets::ComboWidget locale_;
    mfcutil::widgets::CheckWidget matchCaseBox_;
    mfcutil::widgets::ListWidget list_;
};

// Runs the editor over the owner; false, showing nothing, for a null owner.
bool showLocalizationDialog(platform::ui::WindowHandle owner);

}  // namespace panels
