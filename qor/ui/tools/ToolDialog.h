#pragma once
// The modal definition of one tool: kind, unit, material and coolant, texts,
// body dimensions, the holder as a stack of sections, spindle and feed rates,
// machine numbers and capabilities. It edits `tool` field by field as the user
// leaves each field, keeps the fields in step with the tool's kind, and draws
// the tool beside them, marking the zone of the field being edited.
//
// The caller assigns `tool`, runs DoModal and on IDOK takes `tool` back; the
// dialog leaves values the kind does not use as they are.

#include <cstdint>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/FloatEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "mfcutil/widgets/UnsignedIntEditWidget.h"
#include "platform/ui/controls/ToolBarCtrl.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"

namespace platform::ui {
struct NotifyHeader;
}

class ToolDialog : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.tool";
    // The holder-section commands of the section toolbar.
    static constexpr int32_t MOVE_SECTION_UP = 100;
    static constexpr int32_t MOVE_SECTION_DOWN = 101;
    static constexpr int32_t REMOVE_SECTION = 102;
    static constexpr int32_t ADD_SECTION = 103;

    // Reads the dialog's options ("highlight tool section", "show holder")
    // from its registry key.
    explicit ToolDialog(platform::ui::CWnd* parent = nullptr);
    ~ToolDialog() override;

    // The view draws a solid; nothing in the dialog changes it.
    bool solid = true;
    // The view marks the zone of the focused field.
    bool highlight = true;
    // The view includes the holder sections.
    bool showHolder = true;
    // The view zone of the control that last received the focus.
    int32_t focusZone = 0;
    // The holder section shown in the Holder group.
    uint32_t activeSection = 0;
    double sectionDiameter = 0;
    double sectionLength = 0;
    // Above 0 while the dialog itself writes the section fields.
    int32_t updating = 0;
    ToolSpecification tool;

    platform::ui::CToolBarCtrl sectionToolBar;
    mfcutil::widgets::SortedIntComboWidget typeCombo;
    mfcutil::widgets::SortedIntComboWidget unitCombo;
    mfcutil::widgets::SortedIntComboWidget materialCombo;
    mfcutil::widgets::SortedIntComboWidget coolantCombo;
    mfcutil::widgets::ComboWidget sectionCombo;
    mfcutil::widgets::EditWidget descriptionEdit;
    mfcutil::widgets::EditWidget manufacturerEdit;
    mfcutil::widgets::EditWidget productIdEdit;
    mfcutil::widgets::FloatEditWidget diameterEdit;
    mfcutil::widgets::FloatEditWidget cornerRadiusEdit;
    mfcutil::widgets::FloatEditWidget taperAngleEdit;
    mfcutil::widgets::UnsignedIntEditWidget numberOfFlutesEdit;
    mfcutil::widgets::FloatEditWidget bodyLengthEdit;
    mfcutil::widgets::FloatEditWidget arborDiameterEdit;
    mfcutil::widgets::FloatEditWidget shoulderLengthEdit;
    mfcutil::widgets::FloatEditWidget fluteLengthEdit;
    mfcutil::widgets::FloatEditWidget sectionLengthEdit;
    mfcutil::widgets::FloatEditWidget sectionDiameterEdit;
    mfcutil::widgets::FloatEditWidget spindleRpmEdit;
    mfcutil::widgets::RadioWidget clockwiseRadio;
    mfcutil::widgets::RadioWidget counterclockwiseRadio;
    mfcutil::widgets::FloatEditWidget cuttingFeedrateEdit;
    mfcutil::widgets::FloatEditWidget plungeFeedrateEdit;
    mfcutil::widgets::FloatEditWidget retractionFeedrateEdit;
    mfcutil::widgets::UnsignedIntEditWidget numberEdit;
    mfcutil::widgets::UnsignedIntEditWidget diameterOffsetEdit;
    mfcutil::widgets::UnsignedIntEditWidget lengthOffsetEdit;
    mfcutil::widgets::CheckWidget finishingCheck;
    mfcutil::widgets::CheckWidget roughingCheck;
    mfcutil::widgets::FloatEditWidget minimumDiameterEdit;
    mfcutil::widgets::FloatEditWidget maximumRadialStepEdit;
    mfcutil::widgets::FloatEditWidget maximumAxialStepEdit;
    mfcutil::widgets::FloatEditWidget tipDiameterEdit;
    // The spins of the number fields, in the order of the fields above.
    mfcutil::widgets::SpinWidget spins[21];
    // The tool drawing; its window exists only when OnInitDialog made it.
    ToolOpenGLWidget view;

    bool OnInitDialog() override;
    void applyTexts() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    // The tooltip of the control a TTN_NEEDTEXT names; false (no tip) when
    // tooltips are off or the control has none.
    virtual bool getToolTipText(uint32_t id, platform::ui::NotifyHeader* header,
                                platform::ui::LResult* result);

    // The view zone of a control's focus.
    static int32_t zoneOfControl(int32_t id);

protected:
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy();

    void updateControls();
    void fillSectionList();
    void updateSectionButtons();
    void applySectionFields();
    void refreshView();
    void addSection();
    void removeSection();
    void moveSectionUp();
    void moveSectionDown();
    void onFocus();

    void onDescriptionLeft();
    void onManufacturerLeft();
    void onProductIdLeft();
    void onNumberLeft();
    void onDiameterOffsetLeft();
    void onLengthOffsetLeft();
    void onNumberOfFlutesLeft();
    void onSpindleRpmLeft();
    void onCuttingFeedrateLeft();
    void onPlungeFeedrateLeft();
    void onRetractionFeedrateLeft();
    void onMinimumDiameterLeft();
    void onMaximumRadialStepLeft();
    void onMaximumAxialStepLeft();
    void onCornerRadiusLeft();
    void onTaperAngleLeft();
    void onTipDiameterLeft();
    void onArborDiameterLeft();
    void onDiameterLeft();
    void onBodyLengthLeft();
    void onFluteLengthLeft();
    void onShoulderLengthLeft();
    void onSectionLengthLeft();
    void onSectionDiameterLeft();
    void onTypeChanged();
    void onUnitChanged();
    void onMaterialChanged();
    void onCoolantChanged();
    void onSectionChanged();
    void onClockwise();
    void onCounterclockwise();
    void onFinishing();
    void onRoughing();

    DECLARE_MESSAGE_MAP()

private:
    void showSectionFields();
    void showViewMenu();
    void setSectionButton(int32_t command, bool enable);

    platform::ui::CToolTipCtrl toolTip_;
    platform::ui::ImageListHandle images_[3] = {};
    // The text the last tooltip request answered with, kept for the tooltip.
    std::u16string toolTipText_;
};
