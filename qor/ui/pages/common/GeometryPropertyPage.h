#pragma once
// The "Geometry" page of the parameters sheet: what an operation machines.
// Its surfaces and solids (a summary, chosen in the graphics, all, none, or
// taken from another operation), the tree of its chains and points with their
// types and names and the silhouette as outer boundary, the stereolithography
// model the kernel machines (the operation's part file or an external file,
// its tolerance ratio, repair, invalidation and export), and how the tool is
// contained by the boundaries. Curve-based strategies get a smaller template
// with the chains alone.
//
// Unlike the other pages it changes the host operation at once: surfaces,
// solids, chains, their types and names are associations of the host's
// operation; the parameters it shows are the sheet's working set. Interface
// thread only; every handler throws NullPointerException without a sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/FloatEditWidget.h"
#include "mfcutil/widgets/MultiTreeWidget.h"
#include "mfcutil/widgets/PictureWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/ui/pages/common/BuildTree.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

namespace platform::ui {
struct NotifyHeader;
}

class GeometryPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(GeometryPropertyPage)

public:
    static constexpr char16_t FULL_TEMPLATE[] = u"qor.dialog.geometry-page";
    static constexpr char16_t CURVE_TEMPLATE[] = u"qor.dialog.geometry-2d-page";

    // Controls.
    static constexpr int32_t CONTAINMENT_CENTER = 1011;
    static constexpr int32_t CONTAINMENT_INSIDE = 1012;
    static constexpr int32_t CONTAINMENT_OUTSIDE = 1013;
    static constexpr int32_t EXPORT = 1027;
    static constexpr int32_t ADD_BOUNDARIES = 1028;
    static constexpr int32_t ADD_SURFACES = 1029;
    static constexpr int32_t INVALIDATE = 1030;
    static constexpr int32_t REMOVE_BOUNDARIES = 1031;
    static constexpr int32_t REMOVE_ALL_SURFACES = 1032;
    static constexpr int32_t ADD_ALL_SURFACES = 1033;
    static constexpr int32_t TREE = 1034;
    static constexpr int32_t REMOVE_ALL_BOUNDARIES = 1035;
    static constexpr int32_t SELECT_BY_ENTITIES = 1036;
    static constexpr int32_t SELECT_SOURCE = 1037;
    static constexpr int32_t ADDITIONAL_OFFSET = 1038;
    static constexpr int32_t ADDITIONAL_OFFSET_SPIN = 1039;
    static constexpr int32_t MANAGER = 1040;
    static constexpr int32_t ADD_SILHOUETTE = 1041;
    static constexpr int32_t REPAIR = 1043;
    static constexpr int32_t FOLLOW_CONTAINMENT = 1044;
    static constexpr int32_t TRIM_AGAINST_CHECK = 1045;
    static constexpr int32_t TOLERANCE_RATIO = 1046;
    static constexpr int32_t TOLERANCE_RATIO_SPIN = 1047;
    static constexpr int32_t AUTO_ADD_ALL = 1048;
    static constexpr int32_t FILE_POLICY = 1060;
    static constexpr int32_t SURFACE_SUMMARY = 1061;
    static constexpr int32_t FILE_SIZE = 1064;
    static constexpr int32_t SOURCE_PATH = 1065;
    static constexpr int32_t FILE_DATE = 1066;
    static constexpr int32_t ABSOLUTE_TOLERANCE = 1067;
    static constexpr int32_t CONTAINMENT_PICTURE = 1068;
    static constexpr int32_t RATIO_LABEL = 1150;
    static constexpr int32_t CHAIN_TYPE = 1480;
    // The pick target of the additional offset.
    static constexpr int32_t OFFSET_PICK_TARGET = 14;
    // The commands of the sheet's picking service this page asks for.
    static constexpr uint32_t PICK_SURFACES = 1000;
    static constexpr uint32_t PICK_CHAINS = 1001;
    static constexpr uint32_t PICK_CHAIN_BY_ENTITY = 1002;
    static constexpr uint32_t PICK_SURFACES_AGAIN = 1008;
    // The file policies the list offers.
    static constexpr int32_t POLICY_SELECTED_GEOMETRY = 0;
    static constexpr int32_t POLICY_EXTERNAL = 2;

    // The full template unless `full` is false (curve-based strategies).
    explicit GeometryPropertyPage(bool full = true);

    PageClass getPageClass() const override { return PageClass::GEOMETRY; }
    bool OnInitDialog() override;
    // Loads every control from the working set and the operation; nothing
    // without a window.
    void updateControls() override;
    // Applies the texts, then updateControls; nothing without a window.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;
    bool isFull() const { return full_; }

    // Surfaces and solids.
    void countSurfaces();
    void updateSurfaceSummary();
    // The host's surface selection again, marking the surfaces changed.
    void reselectSurfaces();
    const MasterCam::GeometryCounts& getSurfaceCounts() const { return surfaceCounts_; }

    // The tree: rebuilt from the operation's chains, its labels renewed, and
    // the chain holding a picked entity selected (none: nothing selected).
    void insertChains();
    void updateTreeLabels();
    void selectChainByLinkEntity(mastercam::DB_LIST_ENT* link);
    const std::vector<ChainTreeItem>& getChainItems() const { return chainItems_; }
    // Whether two lists of chains differ in length, or at a position in
    // number, name, entity count or link entity.
    static bool chainsDiffer(const std::vector<ChainTreeItem>& a, const std::vector<ChainTreeItem>& b);

    // The stereolithography section: buttons and file fields refreshed; the
    // file in use (the external file, else the operation's part file).
    void updateStereolithography();
    std::u16string getStereolithographyPath() const;

    // Set when the page changed the operation's surfaces or solids, or its
    // chains; never cleared while the page lives.
    bool surfacesModified = false;
    bool boundariesModified = false;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;

    void onClickedAddSurfaces();
    void onClickedAddAllSurfaces();
    void onClickedRemoveAllSurfaces();
    void onRClickSurfaces(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onClickedAutoAddAll();
    void onClickedTrimAgainstCheck();
    void onClickedFollowContainment();
    void onClickedContainmentCenter();
    void onClickedContainmentInside();
    void onClickedContainmentOutside();
    void onKillFocusAdditionalOffset();

    void onClickedAddSilhouette();
    void onClickedAddBoundaries();
    void onClickedRemoveBoundaries();
    void onClickedRemoveAllBoundaries();
    void onClickedManager();
    void onClickedSelectByEntities();
    void onSelChangeChainType();
    void onTreeSelChanged(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onTreeKeyDown(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onTreeBeginLabelEdit(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onTreeEndLabelEdit(platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    void onSelChangeFilePolicy();
    void onKillFocusToleranceRatio();
    void onClickedSelectSource();
    void onClickedRepair();
    void onClickedInvalidate();
    void onClickedExport();

    DECLARE_MESSAGE_MAP()

private:
    bool isCurveBased() const;
    Strategy::Type strategy() const;
    uint32_t operationId() const;
    void setContainmentMode(int32_t mode);
    void updateContainmentPicture();
    void updateToleranceFields();
    void enableToleranceFields(int32_t policy);
    double absoluteTolerance() const;
    // The entry of chainItems whose tree item is `item`; null for none.
    const ChainTreeItem* findChainItem(platform::ui::TreeItemHandle item) const;
    uintptr_t itemKind(platform::ui::TreeItemHandle item) const;
    void enableRemoveAndType(platform::ui::TreeItemHandle caret);
    void createImageList();

    bool full_ = true;
    std::vector<ChainTreeItem> chainItems_;
    uint32_t visibleSurfaceCount_ = 0;
    MasterCam::GeometryCounts surfaceCounts_;

    mfcutil::widgets::SortedIntComboWidget filePolicy_;
    mfcutil::widgets::SortedIntComboWidget chainType_;
    mfcutil::widgets::EditWidget fileSize_;
    mfcutil::widgets::EditWidget fileDate_;
    mfcutil::widgets::EditWidget sourcePath_;
    mfcutil::widgets::ContextMenuEditWidget surfaceSummary_;
    mfcutil::widgets::ButtonWidget addSurfaces_;
    mfcutil::widgets::ButtonWidget addAllSurfaces_;
    mfcutil::widgets::ButtonWidget addSilhouette_;
    mfcutil::widgets::ButtonWidget removeAllSurfaces_;
    mfcutil::widgets::ButtonWidget repair_;
    mfcutil::widgets::ButtonWidget invalidate_;
    mfcutil::widgets::ButtonWidget export_;
    mfcutil::widgets::ButtonWidget addBoundaries_;
    mfcutil::widgets::ButtonWidget removeBoundaries_;
    mfcutil::widgets::ButtonWidget removeAllBoundaries_;
    mfcutil::widgets::ButtonWidget manager_;
    mfcutil::widgets::ButtonWidget selectByEntities_;
    mfcutil::widgets::EllipsisButtonWidget selectSource_;
    mfcutil::widgets::CheckWidget followContainment_;
    mfcutil::widgets::CheckWidget trimAgainstCheck_;
    mfcutil::widgets::CheckWidget autoAddAll_;
    mfcutil::widgets::MultiTreeWidget tree_;
    mfcutil::widgets::SpinWidget ratioSpin_;
    mfcutil::widgets::SpinWidget offsetSpin_;
    mfcutil::widgets::EntityEditWidget toleranceRatio_;
    mfcutil::widgets::EntityEditWidget additionalOffset_;
    mfcutil::widgets::FloatEditWidget absoluteTolerance_;
    mfcutil::widgets::RadioWidget containmentCenter_;
    mfcutil::widgets::RadioWidget containmentOutside_;
    mfcutil::widgets::RadioWidget containmentInside_;
    mfcutil::widgets::PictureWidget containmentPicture_;
};
