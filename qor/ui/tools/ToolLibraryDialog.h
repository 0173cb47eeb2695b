#pragma once
// The modal browser and editor of a tool library. It works on its own copy
// (`library`) of the process-wide tool library: callers copy the shared one
// in before running it, and the dialog writes its copy back when the user
// confirms. The tools show in a list of eight columns, the current tool's
// properties in a name/value list and, when the tool view is available and
// the preference asks for it, in a drawing. The file commands (open, save,
// save as, export to the host's text format, recent libraries) and the
// command menu of the tool list are members too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ListWidget.h"
#include "qor/tools/ToolLibrary.h"
#include "qor/tools/ToolSpecification.h"

class ToolPreview;
namespace mfcutil::widgets {
enum class QuestionAnswer : int32_t;
}

class ToolLibraryDialog : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.tool-library";
    static constexpr int32_t PARAMETER_LIST = 1330;
    static constexpr int32_t PREVIEW = 1350;
    static constexpr int32_t TOOL_LIST = 1376;
    // The parameter list shows properties 0 to 27.
    static constexpr int32_t PARAMETER_ROWS = 28;

    // The command menu of the tool list.
    static constexpr uint32_t ID_TOOL_NEW = 16961;
    static constexpr uint32_t ID_TOOL_EDIT = 16962;
    static constexpr uint32_t ID_TOOL_DUPLICATE = 16963;
    static constexpr uint32_t ID_TOOL_REMOVE = 16964;
    static constexpr uint32_t ID_LIBRARY_OPEN = 16966;
    static constexpr uint32_t ID_LIBRARY_SAVE = 16967;
    static constexpr uint32_t ID_LIBRARY_SAVE_AS = 16968;
    static constexpr uint32_t ID_LIBRARY_IMPORT_DATABASE = 16969;
    static constexpr uint32_t ID_LIBRARY_CLEAR = 16970;
    static constexpr uint32_t ID_LIBRARY_UPDATE = 16971;
    // Recent entry i (0 to 20) is command ID_LIBRARY_RECENT_FIRST + i.
    static constexpr uint32_t ID_LIBRARY_RECENT_FIRST = 16972;
    static constexpr uint32_t RECENT_COMMANDS = 21;
    // The drawing's menu.
    static constexpr uint32_t ID_VIEW_OUTLINE = 1;
    static constexpr uint32_t ID_VIEW_SOLID = 2;
    static constexpr uint32_t ID_VIEW_SHOW_HOLDER = 3;
    // At most this many libraries are remembered as recent.
    static constexpr uint32_t RECENT_LIBRARIES = 9;

    // Reads the drawing's stored look ("solid tool", "show holder").
    explicit ToolLibraryDialog(platform::ui::CWnd* parent = nullptr);
    ~ToolLibraryDialog() override;

    // Set by the caller before the dialog runs.
    bool selectMode = false;
    int32_t unit = 1;  // of the tools "New..." makes (1 millimetres, 0 inches)
    // The drawing's look.
    bool solidTool = false;
    bool showHolder = true;
    // The working copy and its state.
    ToolLibrary library;
    bool modified = false;
    int32_t currentIndex = -1;
    // The tool current when the dialog closed with OK.
    ToolSpecification selectedTool;
    bool hasSelectedTool = false;

    mfcutil::widgets::ButtonWidget okButton;
    mfcutil::widgets::ButtonWidget cancelButton;
    mfcutil::widgets::ListWidget parameterList;
    mfcutil::widgets::ListWidget toolList;

    // The drawing; null when the dialog has none.
    ToolPreview* getPreview() const { return preview_.get(); }

    // The current tool and the lists.
    void setCurrentIndex(int32_t index);
    void updateCurrentTool();
    void updateToolList();
    // Asks whether to save unsaved changes and saves on Yes; a save that does
    // not happen turns the answer into Cancel. Yes at once without changes.
    mfcutil::widgets::QuestionAnswer askSaveChanges();

    // Files. saveLibraryAs: false when nothing was saved (cancelled, "All"
    // filter, no document, a failed write or export).
    bool saveLibraryAs(bool offerHostFormat);
    bool exportToMastercam(const std::u16string& path);
    void saveLibrary(const std::u16string& localPath);
    void openLibrary();
    void openRecentLibrary(const std::u16string& url);
    // The library the next start loads.
    static void storeLibraryUrl(const std::u16string& url);
    void updateTitle();

    // Commands.
    void showCommandMenu(platform::ui::Point screen, int32_t row);
    void newTool();
    void editCurrentTool();
    void duplicateCurrentTool();
    void removeCurrentTool();
    void importFromDatabase();
    void clearAll();
    void updateSharedLibrary();
    // The smallest free tool number from 1 to 4095; 0 when all are taken.
    uint32_t nextToolNumber() const;
    // The tool dialog on a copy of the tool: the edited tool when accepted.
    std::optional<ToolSpecification> runToolDialog(const ToolSpecification& tool);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void applyTexts() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    // Answers the tooltip of the three panes; false (no tooltip) otherwise or
    // when tooltips are off.
    virtual bool getToolTipText(platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    void OnSize(uint32_t type, int cx, int cy);

protected:
    platform::ui::LResult onGetMinMaxInfo(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuSelectAnnounced(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool onToolTipNeedText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onGetParameterDisplayInfo(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onGetToolDisplayInfo(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onItemChanged(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onDoubleClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onKeyDown(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onColumnClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    bool designatesTool(int32_t index) const;
    // Rows first to last - 1 ask the dialog for the texts of their other
    // columns too: a row made with a callback text asks only for its first.
    static void askForEveryColumn(platform::ui::CListCtrl& list, int32_t first, int32_t last,
                                  int32_t columns);
    void selectRow(int32_t index);
    void showViewMenu();
    // The shared library takes the working copy, sorted by the preference.
    void writeBack();
    // The shared library replaces the working copy.
    void revert();
    bool settleChanges();
    // The end of a successful open: the library, current tool, lists and title.
    void takeLibrary(ToolLibrary loaded);

    std::unique_ptr<ToolPreview> preview_;
    std::unique_ptr<platform::ui::CWnd> toolTip_;
};
