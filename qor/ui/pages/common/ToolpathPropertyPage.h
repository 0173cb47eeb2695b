#pragma once
// The "Toolpath" page of the parameters sheet: how the computed toolpath is
// written out. Which arcs stay arcs (per plane and helical; the parameters
// say which are linearized, so each box shows the negation of its
// parameter), the arcs' radius and chord limits and the linearization
// tolerance, arc fitting (automatic, manual with a maximum error, disabled),
// the rapid filtering policy with the high feed rate for rapid moves mapped to
// cutting moves, compensation to the tool's centre or tip, and the post
// processor's miscellaneous values. Its defaults commands carry the whole
// toolpath group, also the two flags it does not show.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/PictureWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/parameters/ParameterID.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class ToolpathPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(ToolpathPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.toolpath-page";
    // Controls.
    static constexpr int32_t ARC_FILTERING_GROUP = 1139;
    static constexpr int32_t CREATE_XY_ARCS = 1005;
    static constexpr int32_t CREATE_XZ_ARCS = 1006;
    static constexpr int32_t CREATE_YZ_ARCS = 1007;
    static constexpr int32_t CREATE_HELICAL_ARCS = 1008;
    static constexpr int32_t MINIMUM_RADIUS_LABEL = 1145;
    static constexpr int32_t MINIMUM_RADIUS = 1061;
    static constexpr int32_t MINIMUM_RADIUS_SPIN = 1037;
    static constexpr int32_t MAXIMUM_RADIUS_LABEL = 1144;
    static constexpr int32_t MAXIMUM_RADIUS = 1062;
    static constexpr int32_t MAXIMUM_RADIUS_SPIN = 1047;
    static constexpr int32_t MINIMUM_CHORD_LENGTH_LABEL = 1146;
    static constexpr int32_t MINIMUM_CHORD_LENGTH = 1063;
    static constexpr int32_t MINIMUM_CHORD_LENGTH_SPIN = 1048;
    static constexpr int32_t LINEARIZATION_TOLERANCE_LABEL = 1147;
    static constexpr int32_t LINEARIZATION_TOLERANCE = 1038;
    static constexpr int32_t LINEARIZATION_TOLERANCE_SPIN = 1049;
    static constexpr int32_t MANUAL_ARC_TOLERANCE = 1499;
    static constexpr int32_t ARC_FITTING_GROUP = 1148;
    static constexpr int32_t ARC_FITTING_AUTOMATIC = 1727;
    static constexpr int32_t ARC_FITTING_MANUAL = 1728;
    static constexpr int32_t ARC_FITTING_DISABLED = 1729;
    static constexpr int32_t MAXIMUM_ERROR_LABEL = 1282;
    static constexpr int32_t MAXIMUM_ERROR = 1283;
    static constexpr int32_t MAXIMUM_ERROR_SPIN = 1284;
    static constexpr int32_t RAPID_FILTERING_GROUP = 1140;
    static constexpr int32_t FILTERING_POLICY_LABEL = 1141;
    static constexpr int32_t FILTERING_POLICY = 1000;
    static constexpr int32_t HIGH_FEED_RATE_LABEL = 1142;
    static constexpr int32_t HIGH_FEED_RATE = 1012;
    static constexpr int32_t HIGH_FEED_RATE_SPIN = 1013;
    static constexpr int32_t MISCELLANEOUS_GROUP = 1143;
    static constexpr int32_t SETTINGS = 1046;
    static constexpr int32_t COMPENSATION_GROUP = 1108;
    static constexpr int32_t TOOL_CENTER = 1015;
    static constexpr int32_t TOOL_TIP = 1014;
    static constexpr int32_t COMPENSATION_PICTURE = 1059;
    // The pictures of the compensation.
    static constexpr int32_t TOOL_CENTER_BITMAP = 169;
    static constexpr int32_t TOOL_TIP_BITMAP = 170;

    ToolpathPropertyPage();

    PageClass getPageClass() const override { return PageClass::TOOLPATH; }
    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    // Nothing without a window; throws std::out_of_range when the working set
    // lacks one of the page's parameters. Stores nothing: a policy the list
    // does not offer shows no selection, an arc fitting mode no radio offers
    // checks none, and both stay stored.
    void updateControls() override;
    // The texts and the policy list (keeping its selection), then a refresh.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onClickedCreateXYArcs();
    void onClickedCreateXZArcs();
    void onClickedCreateYZArcs();
    void onClickedCreateHelicalArcs();
    void onClickedManualArcTolerance();
    void onKillFocusMinimumRadius();
    void onKillFocusMaximumRadius();
    void onKillFocusMinimumChordLength();
    void onKillFocusLinearizationTolerance();
    void onKillFocusHighFeedRate();
    void onKillFocusMaximumError();
    void onSelChangeFilteringPolicy();
    void onClickedSettings();
    void onClickedArcFittingAutomatic();
    void onClickedArcFittingManual();
    void onClickedArcFittingDisabled();
    void onClickedToolCenter();
    void onClickedToolTip();

    DECLARE_MESSAGE_MAP()

private:
    // Handlers of a read-only sheet store nothing; these answer null then.
    ParameterContainer* editableParameters() const;
    // The six number fields with their spins, in the order of the table of
    // their settings.
    std::array<std::pair<mfcutil::widgets::EntityEditWidget*, mfcutil::widgets::SpinWidget*>, 6>
    numberFields();
    void storeLinearized(ParameterID id, const mfcutil::widgets::CheckWidget& box);
    void storeField(size_t index);
    void storeArcFittingMode(int32_t mode);
    void storeCompensation(bool tip);
    void applyManualToleranceRule(bool manual);
    void applyPolicyRule(int32_t policy);
    void applyArcFittingRule(int32_t mode);
    void showCompensation(bool tip);

    mfcutil::widgets::CheckWidget createYZArcs_;
    mfcutil::widgets::CheckWidget createXZArcs_;
    mfcutil::widgets::CheckWidget createXYArcs_;
    mfcutil::widgets::CheckWidget createHelicalArcs_;
    mfcutil::widgets::CheckWidget manualArcTolerance_;
    mfcutil::widgets::ComboWidget filteringPolicy_;
    mfcutil::widgets::EntityEditWidget highFeedRate_;
    mfcutil::widgets::SpinWidget highFeedRateSpin_;
    mfcutil::widgets::EntityEditWidget linearizationTolerance_;
    mfcutil::widgets::SpinWidget linearizationToleranceSpin_;
    mfcutil::widgets::EntityEditWidget minimumRadius_;
    mfcutil::widgets::SpinWidget minimumRadiusSpin_;
    mfcutil::widgets::EntityEditWidget maximumRadius_;
    mfcutil::widgets::SpinWidget maximumRadiusSpin_;
    mfcutil::widgets::EntityEditWidget minimumChordLength_;
    mfcutil::widgets::SpinWidget minimumChordLengthSpin_;
    mfcutil::widgets::ButtonWidget settings_;
    mfcutil::widgets::SpinWidget maximumErrorSpin_;
    mfcutil::widgets::EntityEditWidget maximumError_;
    mfcutil::widgets::RadioWidget arcFittingAutomatic_;
    mfcutil::widgets::RadioWidget arcFittingManual_;
    mfcutil::widgets::RadioWidget arcFittingDisabled_;
    mfcutil::widgets::RadioWidget toolCenter_;
    mfcutil::widgets::RadioWidget toolTip_;
    mfcutil::widgets::PictureWidget compensationPicture_;
};
