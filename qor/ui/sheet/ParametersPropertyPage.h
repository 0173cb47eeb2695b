#pragma once
// The base of every page of the parameters sheet. A page belongs to the sheet
// that made it and reads and writes the sheet's working set directly; it
// shows the set's values (updateControls), takes its texts from the current
// locale (localize), keeps every control disabled or read-only in a read-only
// sheet, and offers the defaults menu on the right mouse button: storing the
// page's parameters or all as the user's defaults of the strategy and unit,
// restoring them from those or from the built-in defaults, and opening the
// other operations for viewing.
//
// Pages run on the interface thread only. A page of a class whose own page is
// not built yet is a plain page of this base with an empty template.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mfcutil/widgets/PropertyPage.h"
#include "qor/ui/sheet/PageSet.h"

namespace platform::ui {
using MenuHandle = struct MenuTag*;
}

class Message;
class Parameters;
class ParameterContainer;
class ParametersPropertySheet;

class ParametersPropertyPage : public mfcutil::widgets::PropertyPage {
    DECLARE_DYNCREATE(ParametersPropertyPage)

public:
    // The template of a plain page.
    static constexpr char16_t PLAIN_TEMPLATE[] = u"qor.dialog.section-page";
    // The defaults menu's items, as offsets from the page's first command id.
    enum DefaultsCommand : uint32_t {
        PAGE_AS_DEFAULT,
        ALL_AS_DEFAULT,
        PAGE_AS_GLOBAL_DEFAULT,
        PAGE_TO_DEFAULT,
        ALL_TO_DEFAULT,
        PAGE_TO_BUILT_IN,
        ALL_TO_BUILT_IN,
    };
    // "&View operation" items are 16 x the operation's 1-based position
    // (viewOperationCommand).
    static constexpr uint32_t VIEW_OPERATION_STEP = 16;

    // Without a sheet; a plain page of the tool class.
    ParametersPropertyPage();
    explicit ParametersPropertyPage(uint32_t templateId);
    explicit ParametersPropertyPage(std::u16string_view templateName);
    // A plain page standing for the class.
    explicit ParametersPropertyPage(PageClass pageClass);

    // Initialises nothing (answers false) while no sheet is attached.
    bool OnInitDialog() override;

    // Throws NullPointerException without a sheet.
    ParametersPropertySheet& getSheet() const;
    // Set once by the sheet right after it made the page.
    void setSheet(ParametersPropertySheet* sheet) { sheet_ = sheet; }
    bool hasSheet() const { return sheet_ != nullptr; }
    // The sheet's working set; null without a sheet.
    Parameters* getParameters() const;
    // These throw NullPointerException without a sheet.
    ParameterContainer& getParameterMap() const;
    int32_t getUnit() const;
    bool isReadOnly() const;

    // The class the page stands for; its parameter group and menu follow.
    virtual PageClass getPageClass() const { return pageClass_; }
    // Shows the working set's values; nothing without a window. The base
    // disables every control in a read-only sheet.
    virtual void updateControls();
    // Sets the page's texts from the current locale.
    virtual void localize() {}
    // The tooltip of a control, when tooltips are wanted.
    virtual std::optional<std::u16string> getToolTipText(int32_t controlId);
    // A page's tooltips: a control's id (a field and its spin share a text) and its text.
    struct ToolTip {
        int32_t id;
        const Message* text;
    };
    // The text of the id's entry, announced to the locale listeners and
    // translated; none for an id the table does not hold.
    static std::optional<std::u16string> findToolTip(std::span<const ToolTip> table, int32_t controlId);
    // The sheet tells the page that a milling page's tolerance changed.
    virtual void onToleranceChanged() {}
    // A rest-material page whose list of source operations has none chosen;
    // pages without such a list answer false.
    virtual bool isOperationSelectionEmpty() const { return false; }

    // The defaults menu at the cursor, and the command chosen carried out;
    // what fails in it is reported.
    void showDefaultsMenu();
    // Carries out a command of the page's defaults menu; false for an id
    // that is none of its commands.
    bool runDefaultsCommand(uint32_t command);
    // The command id of the "&View operation" item of the operation at the
    // 1-based position: 16 x the position, unless that is one of the menu's
    // own commands; then an id that no command or other position has.
    uint32_t viewOperationCommand(size_t position) const;
    // Opens the operation's sheet for viewing on this page's section.
    void viewOperation(uint32_t operation);

protected:
    // A page's own items in front of the defaults submenus (a separator
    // follows them), and the command of one of them carried out; false for
    // a command that is none of them.
    virtual void addLeadingMenuItems(platform::ui::MenuHandle) {}
    virtual bool runLeadingMenuCommand(uint32_t) { return false; }
    void OnRButtonDown(uint32_t flags, platform::ui::Point point);
    platform::ui::LResult onInitMenuPopup(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMeasureItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onDrawItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuChar(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuSelect(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    ParametersPropertySheet* sheet_ = nullptr;
    PageClass pageClass_ = PageClass::TOOL;
};
