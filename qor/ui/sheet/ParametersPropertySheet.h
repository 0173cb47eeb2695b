#pragma once
// The parameters dialog of an operation: a tabbed sheet over a working copy
// of the operation's parameter set, with the pages of its strategy in section
// order. Three modes: edit (modal; "Accept", "Cancel", the "Reset" button, the
// "Generate toolpath" box and, when asked for, "Generate"), view (modeless and
// read-only; "Close") and generation (modeless and read-only, following a
// running regeneration on its generation page; "Abort" asks first, and once
// the regeneration has finished "Close"). After an accepted modal run the
// caller reads the edited set and the pages' results.
//
// Interface thread only. In generation mode a running regeneration reaches it
// from any thread through its progress (SheetProgress.h).
//
// Headless runs answer the sheet through the thread's interaction script,
// which knows it by INTERACTION_NAME.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/GraphicsPicker.h"
#include "mfcutil/widgets/PropertySheetX.h"
#include "mfcutil/widgets/StaticWidgets.h"
#include "platform/ui/gdi/Icon.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/HolderSpecification.h"
#include "qor/ui/sheet/PageSet.h"
#include "qor/ui/sheet/SheetProgress.h"

class Document;
class GenerationPropertyPage;
class GeometryPropertyPage;
class ParametersPropertyPage;

namespace mastercam {
class Operation;
}

class ParametersPropertySheet final : public mfcutil::widgets::PropertySheetX,
                                      public mfcutil::widgets::GraphicsPicker {
public:
    static constexpr char16_t INTERACTION_NAME[] = u"qor.dialog.parameters";
    // Modes.
    static constexpr int32_t MODE_EDIT = 0;
    static constexpr int32_t MODE_VIEW = 1;
    static constexpr int32_t MODE_GENERATION = 2;
    // Results of DoModal.
    static constexpr intptr_t RESULT_OK = 1;
    static constexpr intptr_t RESULT_CANCEL = 2;
    static constexpr intptr_t RESULT_GENERATE = 3;
    // Controls and commands of the sheet.
    static constexpr int32_t HELP = 9;
    static constexpr int32_t RESET = 17020;
    static constexpr int32_t NEW_VERSION = 17021;
    static constexpr int32_t GENERATE = 17022;
    static constexpr int32_t UNIT = 17023;
    static constexpr int32_t GENERATE_TOOLPATH = 17028;
    // Posted by the update reminder; passed on to the default processing.
    static constexpr uint32_t UPDATE_REMINDER = 0x4010;

    // Works on its own copy of `parameters`. Throws NullPointerException
    // without an owner and std::out_of_range when the set has no strategy.
    ParametersPropertySheet(const Document* owner, const mastercam::Operation& operation,
                            const Parameters& parameters, int32_t mode, bool modeless,
                            platform::ui::CWnd* parent = nullptr);
    ParametersPropertySheet(const Document* owner, uint32_t operationId, const Parameters& parameters,
                            int32_t mode, bool modeless, platform::ui::CWnd* parent = nullptr);
    ~ParametersPropertySheet() override;
    ParametersPropertySheet(const ParametersPropertySheet&) = delete;
    ParametersPropertySheet& operator=(const ParametersPropertySheet&) = delete;

    void setShowGenerationButton(bool show) { showGenerationButton_ = show; }
    // The section key of the page to open on.
    void setDialogPageName(const std::u16string& key) { startPage_ = key; }
    // Adds the pages; after construction, before DoModal or Create.
    void prepare();
    // Edit mode: RESULT_OK, RESULT_CANCEL or RESULT_GENERATE. Runs again on
    // the tab shown last.
    intptr_t DoModal() override;
    // The modeless sheet (view and generation modes).
    bool Create(platform::ui::CWnd* parent = nullptr, uint32_t style = 0, uint32_t exStyle = 0) override;

    // The results.
    void getParameters(Parameters& out) const;
    void getHolder(HolderSpecification& out) const { out = holder_; }
    uint32_t getToolSlot() const { return toolSlot_; }
    // Whether the geometry page changed the operation's surfaces, solids or chains.
    bool isGeometryModified() const;
    // Whether the holder page holds a holder the user chose for the tool the
    // operation ends with.
    bool isHolderModified() const { return holderModified_ && holderSlot_ == working_.toolSlot; }
    std::u16string getActivePageKey() const;

    // What the pages read and change.
    Parameters& getWorkingSet() { return working_; }
    const Parameters& getWorkingSet() const { return working_; }
    Strategy::Type getStrategy() const;
    int32_t getUnit() const { return unit_; }
    bool isReadOnly() const { return readOnly_; }
    int32_t getMode() const { return mode_; }
    uint32_t getOperationId() const { return operationId_; }
    // The owner's operations, in the host's order.
    std::vector<uint32_t> getOwnerOperations() const;
    const std::vector<std::u16string>& getSectionKeys() const { return sectionKeys_; }
    // The command id of the tab at the index (its tooltip and Reset use it); 0 for none.
    int32_t getPageCommandId(int32_t tab) const;
    // The page of a class; null when the sheet does not use it.
    ParametersPropertyPage* getPage(PageClass pageClass) const;
    GenerationPropertyPage* getGenerationPage() const;
    GeometryPropertyPage* getGeometryPage() const;
    // The geometry page shows the working set again (a strategy page changed
    // what it offers).
    void updateGeometryPage();
    // Shows the section's tab (the last one of the key); before the window
    // exists the sheet opens on it.
    void selectPage(const std::u16string& key);
    // The results of the pages not built yet: the tool page's slot, the
    // holder page's holder, the geometry page's changes.
    void selectToolSlot(uint32_t slot) { toolSlot_ = slot; }
    // The holder page's choice as it stands, for the tool in the slot.
    void chooseHolder(const HolderSpecification& holder, uint32_t slot);
    void dropHolderChoice() { holderModified_ = false; }
    void setGeometryModified() { geometryModified_ = true; }

    // The pages refreshed from the working set.
    void updateAllPages();
    void updateStrategyPages();
    void updateLinkingPages();
    // The tool page chose another tool: the holder and drilling cycle pages show it.
    void updateHolderPage();
    void updateCyclePage();
    // The holder page changed the tool: the tool page shows it.
    void updateToolPage();
    void updatePages(PageGroup group);
    // A milling page's tolerance changed: the toolpath page hears of it.
    void notifyToleranceChanged();

    // The defaults.
    void resetAllToDefaults();
    void resetAllToBuiltIn();
    void resetPageToBuiltIn(PageGroup group);
    // The visible tab's group from the stored defaults (the Reset button).
    void resetActivePage();

    // Picking from the host's graphics (SheetPicking.cpp): the sheet hides
    // while the host takes the user's picks and comes back however they end.
    // The commands of the fields (16995 to 17008) measure a value in the tool
    // view and store it by the field's pick target; 1007, 16659 and 16660 set
    // the origin of the work, tool or construction view; 16994 plays the
    // backplot until the user escapes. A cancelled pick stores nothing.
    // Throws NullPointerException without an application context.
    void selectFromGraphics(uint32_t command, int32_t target) override;
    // Stores the value by the pick target's row (PickTargets.h) and refreshes
    // the pages that show it; a target without a row does nothing.
    void setPickedValue(int32_t target, double value);

    // Writes the operation's surfaces and solids, triangulated at the working
    // set's STL tolerance, into `path` as binary STL, ASCII STL or VRML (the
    // format names of StereolithographyExport.h; a filter without a type
    // takes the path's ending) while a progress dialog shows on this thread.
    // False with a message for a tolerance that is not positive or no known
    // format; false when the export failed or was aborted, which writes
    // nothing; true when the file was written.
    bool exportStereolithography(const std::u16string& path, const std::u16string& format);

    // The sheet shows itself normally and on top; nothing without a window.
    void raise();
    bool hasWindow() const;

    // Generation mode: what the running regeneration shows.
    SheetProgress& getProgress() { return progress_; }
    const SheetProgress& getProgress() const { return progress_; }
    // Closed by the user (or the countdown) after the run finished.
    bool isClosed() const { return closed_; }

    // Texts, from the current locale.
    void applyTexts() override;
    void updateTitle();
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

    bool OnInitDialog() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    void localeChanged(Locale* const& locale) override;

protected:
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    bool OnNotify(platform::ui::WParam wParam, platform::ui::LParam lParam,
                  platform::ui::LResult* result) override;
    void OnTimer(uintptr_t id);
    void OnShowWindow(bool show, uint32_t status);
    void OnSysCommand(uint32_t command, platform::ui::LParam lParam);
    void OnDestroy();
    platform::ui::LResult onSynchronousCall(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onAsynchronousCall(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    platform::ui::IconHandle icon_ = nullptr;  // the window's icon, the sheet's own
    // It closes the sheet and works its window.
    friend class SheetProgress;

    void initialize();
    platform::ui::WindowHandle parentWindow() const;
    // The geometry page's picks: surfaces (1000, 1003, 1008), chains (1001),
    // a chain by one of its entities (1002).
    static bool isGeometryCommand(uint32_t command) {
        return (command >= 1000 && command <= 1003) || command == 1008;
    }
    void selectGeometryFromGraphics(uint32_t command);
    void onCancel();
    void closeWindow();
    void createEditControls();
    // Widens "Generate toolpath" leftwards to its text, as far as Reset leaves room.
    void fitGenerateToolpath();
    void addTabToolTips();
    // The version label over the end of the tab strip, shown only where the tabs leave it room.
    void placeVersionLink();
    void localizeSystemMenu();
    void remindOfUpdates();
    void exportSetupSheet();
    bool isSheetThread() const;
    Section getActiveSection() const;

    const Document* owner_;
    uint32_t operationId_;
    bool modeless_;
    uint32_t operationIndex_ = 0;
    int32_t operationToolSlot_ = 0;
    int32_t unit_ = 1;
    Parameters working_;
    std::vector<std::u16string> sectionKeys_;
    std::vector<Section> sections_;
    std::u16string startPage_;
    int32_t activeIndex_ = 0;
    SheetProgress progress_{*this};
    bool closed_ = false;
    std::array<std::shared_ptr<ParametersPropertyPage>, PAGE_CLASS_COUNT> pages_;
    mfcutil::widgets::CheckWidget generateToolpath_;
    mfcutil::widgets::ButtonWidget generate_;
    mfcutil::widgets::ButtonWidget reset_;
    mfcutil::widgets::StaticLink link_;
    int32_t mode_;
    bool showGenerationButton_ = false;
    bool readOnly_ = false;
    uint32_t threadId_ = 0;
    // What the pages not built yet keep.
    HolderSpecification holder_;
    uint32_t toolSlot_ = 0;
    bool geometryModified_ = false;
    // The parent the modal sheet disabled as it showed; enabled again as it goes.
    platform::ui::WindowHandle disabledParent_ = nullptr;
    bool shownOnce_ = false;
    uint32_t holderSlot_ = 0;
    bool holderModified_ = false;
};
