// The geometry page's frame: templates and binding, texts, the refresh, the
// surfaces and solids of the operation, the tool containment and tooltips.
// The chain tree is in GeometryPageTree.cpp, the stereolithography section in
// GeometryPageStereolithography.cpp.

#include "qor/ui/pages/common/GeometryPropertyPage.h"

#include <memory>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/ImageResources.h"
#include "qor/ApplicationServices.h"
#include "qor/OperationDisplayText.h"
#include "qor/Options.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

// Binds the page's controls, fills them from the parameter set and the host, and writes the user's
// choices back. OnInitDialog prepares pictures and surface counts and then calls localize, which
// sets the captions and ends in updateControls; that method refreshes the values and enabled
// states and finishes by rebuilding the chain tree. The surface commands change the host
// operation, refresh the cached surfaceCounts_ and redraw the summary from it. Two conditions run
// through the code: full_, fixed at construction, selects the template, while isCurveBased is
// worked out from the strategy parameter at each call.
const Message GEOMETRY_SURFACES = "Surfaces";
const Message GEOMETRY_ADD = "&Add...";
const Message GEOMETRY_ADD_ALL = "&Add all";
const Message GEOMETRY_REMOVE_ALL = "&Remove all";
const Message GEOMETRY_BOUNDARIES = "Boundaries and points";
const Message GEOMETRY_ADD_BOUNDARIES = "Add &boundaries...";
const Message GEOMETRY_REMOVE_ALL_BOUNDARIES = "Remove a&ll";
const Message GEOMETRY_REMOVE = "Remo&ve";
const Message GEOMETRY_MANAGER = "&Manager...";
const Message GEOMETRY_SELECT_BY_ENTITIES = "Selec&t by entities...";
const Message GEOMETRY_TYPE = "Type";
const Message GEOMETRY_FOLLOW_CONTAINMENT = "Follow containment";
const Message GEOMETRY_STEREOLITHOGRAPHY = "Stereolithography";
const Message GEOMETRY_SOURCE = "Geometry source";
const Message GEOMETRY_SIZE = "Size";
const Message GEOMETRY_DATE = "Date";
const Message GEOMETRY_PATH = "Path";
// The doubled percent sign is a printf escape. localize passes this text through formatPrintf,
// which turns it into a single one, so translations must keep it doubled.
const Message GEOMETRY_RATIO = "&Geometry tolerance ratio (%%)";
const Message GEOMETRY_INVALIDATE = "Invali&date";
const Message GEOMETRY_REPAIR = "Repair";
const Message GEOMETRY_EXPORT = "&Export...";
const Message GEOMETRY_CONTAINMENT = "Tool containment";
const Message GEOMETRY_INSIDE = "Tool &inside boundary";
const Message GEOMETRY_CENTER = "Tool ce&nter on boundary";
const Message GEOMETRY_OUTSIDE = "Tool o&utside boundary";
const Message GEOMETRY_OFFSET = "Additional &offset";
const Message GEOMETRY_USE_SELECTED = "Use selected geometry";
const Message GEOMETRY_USE_FILE = "Use STL file";

const Message SUMMARY_NONE = "No surfaces are selected.";
const Message SUMMARY_SURFACES = "Surfaces";
const Message SUMMARY_SOLIDS = "Solids";
const Message SUMMARY_CHECK_SURFACES = "Check surfaces";
const Message SUMMARY_CHECK_SOLIDS = "Check solids";
const Message SUMMARY_UNSELECTED = "Unselected";
// Appended to a translated word before formatting, with %1 taking the count. The word Surfaces and
// a count of 3 give the line "Surfaces: 3".
constexpr char16_t SUMMARY_LINE[] = u": %1\r\n";

const Message MENU_ADD = "&Add";
const Message MENU_REPLACE = "Re&place";
const Message MENU_NONE = "None available";

const Message TIP_CENTER = "Tool center follows the boundary.";
const Message TIP_INSIDE = "Offset tool by one cutter radius to the inside of the boundary.";
const Message TIP_OUTSIDE = "Offset tool by one cutter radius to the outside of the boundary.";
const Message TIP_EXPORT =
    "Exports the currently associated geometry to a stereolithography file using the current tolerance.";
const Message TIP_ADD_BOUNDARIES = "Adds boundaries to the operation.";
const Message TIP_ADD_SURFACES = "Select the drive surfaces for the operation.";
const Message TIP_INVALIDATE = "Invalidates the current stereolithography file to force regeneration.";
const Message TIP_REMOVE = "Removes the selected boundaries.";
const Message TIP_REMOVE_ALL_SURFACES = "Removes all surfaces and solids from the operation.";
const Message TIP_ADD_ALL_SURFACES = "Adds all surfaces and solids to the operation.";
const Message TIP_TREE = "The boundaries associated with the operation.";
const Message TIP_REMOVE_ALL = "Removes all boundaries.";
const Message TIP_SELECT_BY_ENTITIES = "Click to select a boundary by one of the contained entities.";
const Message TIP_SELECT_SOURCE = "Selects an external stereolithography file.";
const Message TIP_OFFSET =
    "Additional boundary offset in the same direction as given above (outwards direction for tool center on "
    "boundary).";
const Message TIP_MANAGER = "Opens the chain manager.";
const Message TIP_SILHOUETTE =
    "This option specifies that the silhouette of the geometry should be used as the outer boundary. If "
    "disabled, the circumscribed bounding box is used.";
const Message TIP_REPAIR = "Click to repair the external stereolithography file if possible.";
const Message TIP_FOLLOW = "Machining boundaries are included in the toolpath if it's enabled.";
const Message TIP_RATIO =
    "The ratio of the stereolithography tolerance and the machining tolerance in percentage. The machining "
    "tolerance is presented on the strategy specific dialog page. This parameter has no effect when using an "
    "external STL source.";
const Message TIP_AUTO_ADD = "Enable to add all visible surfaces on regenerate.";
const Message TIP_POLICY = "Specifies the stereolithography file policy.";
const Message TIP_SUMMARY = "Lists the currently selected surfaces.";
const Message TIP_SIZE = "The size of the stereolithography file.";
const Message TIP_PATH = "The path of the stereolithography file.";
const Message TIP_DATE = "The local modification time of the stereolithography file.";
const Message TIP_ABSOLUTE = "The absolute tolerance used for the stereolithography.";
const Message TIP_CHAIN_TYPE = "Select type of chain.";

// Template controls of the page's texts that no member binds.
constexpr int32_t SURFACES_FRAME = 1148;
constexpr int32_t BOUNDARIES_FRAME = 1159;
constexpr int32_t TYPE_LABEL = 1155;
constexpr int32_t STEREOLITHOGRAPHY_FRAME = 1149;
constexpr int32_t SOURCE_LABEL = 1151;
constexpr int32_t SIZE_LABEL = 1152;
constexpr int32_t DATE_LABEL = 1153;
constexpr int32_t PATH_LABEL = 1154;
constexpr int32_t CONTAINMENT_FRAME = 1105;
constexpr int32_t OFFSET_LABEL = 1284;

// The containment pictures by mode, and the tree's pictures in image order.
constexpr int32_t PICTURE_CENTER = 129;
constexpr int32_t PICTURE_OUTSIDE = 130;
constexpr int32_t PICTURE_INSIDE = 131;
// The position in this array matters, not the resource number: insertChains passes ChainTreeImage
// values as image indices. A new picture needs its place in both, and the list size in
// createImageList counts these seven entries.
constexpr int32_t TREE_PICTURES[] = {192, 189, 186, 187, 190, 188, 191};
constexpr int32_t TREE_PICTURE_SIZE = 16;

// Used with both signs as the range of the offset's spin buttons, set in updateControls.
constexpr double OFFSET_LIMIT = 1000000.0;

// Maps a control to its tip. An edit field and its spin buttons share one text. The pointer refers
// to a constant of this file and stays valid; null means that the control has no tip, which
// getToolTipText passes on as an empty optional.
const Message* tipOf(int32_t id) {
    switch (id) {
        case GeometryPropertyPage::CONTAINMENT_CENTER:
            return &TIP_CENTER;
        case GeometryPropertyPage::CONTAINMENT_INSIDE:
            return &TIP_INSIDE;
        case GeometryPropertyPage::CONTAINMENT_OUTSIDE:
            return &TIP_OUTSIDE;
        case GeometryPropertyPage::EXPORT:
            return &TIP_EXPORT;
        case GeometryPropertyPage::ADD_BOUNDARIES:
            return &TIP_ADD_BOUNDARIES;
        case GeometryPropertyPage::ADD_SURFACES:
            return &TIP_ADD_SURFACES;
        case GeometryPropertyPage::INVALIDATE:
            return &TIP_INVALIDATE;
        case GeometryPropertyPage::REMOVE_BOUNDARIES:
            return &TIP_REMOVE;
        case GeometryPropertyPage::REMOVE_ALL_SURFACES:
            return &TIP_REMOVE_ALL_SURFACES;
        case GeometryPropertyPage::ADD_ALL_SURFACES:
            return &TIP_ADD_ALL_SURFACES;
        case GeometryPropertyPage::TREE:
            return &TIP_TREE;
        case GeometryPropertyPage::REMOVE_ALL_BOUNDARIES:
            return &TIP_REMOVE_ALL;
        case GeometryPropertyPage::SELECT_BY_ENTITIES:
            return &TIP_SELECT_BY_ENTITIES;
        case GeometryPropertyPage::SELECT_SOURCE:
            return &TIP_SELECT_SOURCE;
        case GeometryPropertyPage::ADDITIONAL_OFFSET:
        case GeometryPropertyPage::ADDITIONAL_OFFSET_SPIN:
            return &TIP_OFFSET;
        case GeometryPropertyPage::MANAGER:
            return &TIP_MANAGER;
        case GeometryPropertyPage::ADD_SILHOUETTE:
            return &TIP_SILHOUETTE;
        case GeometryPropertyPage::REPAIR:
            return &TIP_REPAIR;
        case GeometryPropertyPage::FOLLOW_CONTAINMENT:
            return &TIP_FOLLOW;
        case GeometryPropertyPage::TOLERANCE_RATIO:
        case GeometryPropertyPage::TOLERANCE_RATIO_SPIN:
            return &TIP_RATIO;
        case GeometryPropertyPage::AUTO_ADD_ALL:
            return &TIP_AUTO_ADD;
        case GeometryPropertyPage::FILE_POLICY:
            return &TIP_POLICY;
        case GeometryPropertyPage::SURFACE_SUMMARY:
            return &TIP_SUMMARY;
        case GeometryPropertyPage::FILE_SIZE:
            return &TIP_SIZE;
        case GeometryPropertyPage::SOURCE_PATH:
            return &TIP_PATH;
        case GeometryPropertyPage::FILE_DATE:
            return &TIP_DATE;
        case GeometryPropertyPage::ABSOLUTE_TOLERANCE:
            return &TIP_ABSOLUTE;
        case GeometryPropertyPage::CHAIN_TYPE:
            return &TIP_CHAIN_TYPE;
        default:
            return nullptr;
    }
}

// These strategies show the option to trim against check surfaces in beta mode alone. Contour
// shows it regardless, which updateControls tests separately.
bool isShownForBeta(Strategy::Type s) {
    return s == Strategy::PARALLEL || s == Strategy::RADIAL || s == Strategy::SPIRAL;
}

// The sheet makes its geometry page through this: full unless the strategy works on curves alone.
const bool geometryPageRegistered = [] {
    // The variable exists for the side effect of its initializer, which registers the factory
    // during static initialization, before any sheet asks for a page. The template is chosen from
    // the sheet's strategy at the moment the page is made and does not change afterwards.
    registerPageFactory(PageClass::GEOMETRY, [](ParametersPropertySheet& sheet) {
        return std::make_shared<GeometryPropertyPage>(!Strategy::isCurveBased(sheet.getStrategy()));
    });
    return true;
}();

}  // namespace

// Dynamic creation builds the object without arguments, so the class has to remain constructible
// that way.
IMPLEMENT_DYNCREATE(GeometryPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(GeometryPropertyPage, ParametersPropertyPage)
ON_BN_CLICKED(GeometryPropertyPage::ADD_SURFACES, &GeometryPropertyPage::onClickedAddSurfaces)
ON_BN_CLICKED(GeometryPropertyPage::ADD_ALL_SURFACES, &GeometryPropertyPage::onClickedAddAllSurfaces)
ON_BN_CLICKED(GeometryPropertyPage::REMOVE_ALL_SURFACES, &GeometryPropertyPage::onClickedRemoveAllSurfaces)
ON_NOTIFY(ui::NM_RCLICK, GeometryPropertyPage::SURFACE_SUMMARY, &GeometryPropertyPage::onRClickSurfaces)
ON_BN_CLICKED(GeometryPropertyPage::AUTO_ADD_ALL, &GeometryPropertyPage::onClickedAutoAddAll)
ON_BN_CLICKED(GeometryPropertyPage::TRIM_AGAINST_CHECK, &GeometryPropertyPage::onClickedTrimAgainstCheck)
ON_BN_CLICKED(GeometryPropertyPage::FOLLOW_CONTAINMENT, &GeometryPropertyPage::onClickedFollowContainment)
ON_BN_CLICKED(GeometryPropertyPage::CONTAINMENT_CENTER, &GeometryPropertyPage::onClickedContainmentCenter)
ON_BN_CLICKED(GeometryPropertyPage::CONTAINMENT_INSIDE, &GeometryPropertyPage::onClickedContainmentInside)
ON_BN_CLICKED(GeometryPropertyPage::CONTAINMENT_OUTSIDE, &GeometryPropertyPage::onClickedContainmentOutside)
ON_EN_KILLFOCUS(GeometryPropertyPage::ADDITIONAL_OFFSET, &GeometryPropertyPage::onKillFocusAdditionalOffset)
ON_BN_CLICKED(GeometryPropertyPage::ADD_SILHOUETTE, &GeometryPropertyPage::onClickedAddSilhouette)
ON_BN_CLICKED(GeometryPropertyPage::ADD_BOUNDARIES, &GeometryPropertyPage::onClickedAddBoundaries)
ON_BN_CLICKED(GeometryPropertyPage::REMOVE_BOUNDARIES, &GeometryPropertyPage::onClickedRemoveBoundaries)
ON_BN_CLICKED(GeometryPropertyPage::REMOVE_ALL_BOUNDARIES,
              &GeometryPropertyPage::onClickedRemoveAllBoundaries)
ON_BN_CLICKED(GeometryPropertyPage::MANAGER, &GeometryPropertyPage::onClickedManager)
ON_BN_CLICKED(GeometryPropertyPage::SELECT_BY_ENTITIES, &GeometryPropertyPage::onClickedSelectByEntities)
ON_CBN_SELCHANGE(GeometryPropertyPage::CHAIN_TYPE, &GeometryPropertyPage::onSelChangeChainType)
ON_NOTIFY(ui::TVN_SELCHANGED, GeometryPropertyPage::TREE, &GeometryPropertyPage::onTreeSelChanged)
ON_NOTIFY(ui::TVN_KEYDOWN, GeometryPropertyPage::TREE, &GeometryPropertyPage::onTreeKeyDown)
ON_NOTIFY(ui::TVN_BEGINLABELEDIT, GeometryPropertyPage::TREE, &GeometryPropertyPage::onTreeBeginLabelEdit)
ON_NOTIFY(ui::TVN_ENDLABELEDIT, GeometryPropertyPage::TREE, &GeometryPropertyPage::onTreeEndLabelEdit)
ON_CBN_SELCHANGE(GeometryPropertyPage::FILE_POLICY, &GeometryPropertyPage::onSelChangeFilePolicy)
ON_EN_KILLFOCUS(GeometryPropertyPage::TOLERANCE_RATIO, &GeometryPropertyPage::onKillFocusToleranceRatio)
ON_BN_CLICKED(GeometryPropertyPage::SELECT_SOURCE, &GeometryPropertyPage::onClickedSelectSource)
ON_BN_CLICKED(GeometryPropertyPage::REPAIR, &GeometryPropertyPage::onClickedRepair)
ON_BN_CLICKED(GeometryPropertyPage::INVALIDATE, &GeometryPropertyPage::onClickedInvalidate)
ON_BN_CLICKED(GeometryPropertyPage::EXPORT, &GeometryPropertyPage::onClickedExport)
END_MESSAGE_MAP()

GeometryPropertyPage::GeometryPropertyPage(bool full)
    : ParametersPropertyPage(std::u16string_view(full ? FULL_TEMPLATE : CURVE_TEMPLATE)), full_(full) {}

// Read from the parameter set at each call instead of being cached, so a changed parameter is seen
// at once. The template chosen by the constructor does not follow such a change.
Strategy::Type GeometryPropertyPage::strategy() const {
    return static_cast<Strategy::Type>(getParameterMap().getInteger(ParameterID::STRATEGY));
}

bool GeometryPropertyPage::isCurveBased() const { return Strategy::isCurveBased(strategy()); }

// Goes through the sheet, so the page must already belong to one. insertChains checks hasSheet
// before it asks for the id.
uint32_t GeometryPropertyPage::operationId() const { return getSheet().getOperationId(); }

void GeometryPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    // The curve template lacks these controls, and binding a control that is not in the template
    // fails. The members then stay without a window, so code that touches them has to test the
    // strategy or the window handle first.
    if (!isCurveBased()) {
        ui::DDX_Control(exchange, SURFACE_SUMMARY, surfaceSummary_);
        ui::DDX_Control(exchange, ADD_SURFACES, addSurfaces_);
        ui::DDX_Control(exchange, ADD_ALL_SURFACES, addAllSurfaces_);
        ui::DDX_Control(exchange, REMOVE_ALL_SURFACES, removeAllSurfaces_);
        ui::DDX_Control(exchange, FILE_POLICY, filePolicy_);
        ui::DDX_Control(exchange, FILE_SIZE, fileSize_);
        ui::DDX_Control(exchange, FILE_DATE, fileDate_);
        ui::DDX_Control(exchange, SOURCE_PATH, sourcePath_);
        ui::DDX_Control(exchange, REPAIR, repair_);
        ui::DDX_Control(exchange, INVALIDATE, invalidate_);
        ui::DDX_Control(exchange, SELECT_SOURCE, selectSource_);
        ui::DDX_Control(exchange, EXPORT, export_);
        ui::DDX_Control(exchange, TOLERANCE_RATIO, toleranceRatio_);
        ui::DDX_Control(exchange, TOLERANCE_RATIO_SPIN, ratioSpin_);
        ui::DDX_Control(exchange, ABSOLUTE_TOLERANCE, absoluteTolerance_);
        ui::DDX_Control(exchange, CONTAINMENT_INSIDE, containmentInside_);
        ui::DDX_Control(exchange, CONTAINMENT_CENTER, containmentCenter_);
        ui::DDX_Control(exchange, CONTAINMENT_OUTSIDE, containmentOutside_);
        ui::DDX_Control(exchange, CONTAINMENT_PICTURE, containmentPicture_);
        ui::DDX_Control(exchange, ADDITIONAL_OFFSET_SPIN, offsetSpin_);
        ui::DDX_Control(exchange, ADDITIONAL_OFFSET, additionalOffset_);
    }
    ui::DDX_Control(exchange, TREE, tree_);
    ui::DDX_Control(exchange, ADD_BOUNDARIES, addBoundaries_);
    ui::DDX_Control(exchange, REMOVE_BOUNDARIES, removeBoundaries_);
    ui::DDX_Control(exchange, REMOVE_ALL_BOUNDARIES, removeAllBoundaries_);
    ui::DDX_Control(exchange, CHAIN_TYPE, chainType_);
    ui::DDX_Control(exchange, MANAGER, manager_);
    ui::DDX_Control(exchange, SELECT_BY_ENTITIES, selectByEntities_);
    // This group depends on the constructor's flag, while the one above depends on the strategy
    // parameter. Both must describe the same template, as they do when the factory's strategy and
    // the parameter agree.
    if (full_) {
        ui::DDX_Control(exchange, FOLLOW_CONTAINMENT, followContainment_);
        ui::DDX_Control(exchange, ADD_SILHOUETTE, addSilhouette_);
        ui::DDX_Control(exchange, TRIM_AGAINST_CHECK, trimAgainstCheck_);
        ui::DDX_Control(exchange, AUTO_ADD_ALL, autoAddAll_);
    }
}

bool GeometryPropertyPage::OnInitDialog() {
    // The base call comes first because it runs the data exchange that binds the control members
    // used below.
    ParametersPropertyPage::OnInitDialog();
    // The steps below need the sheet for the operation id and the parameters, so a page without
    // one stops here instead of failing later.
    if (!hasSheet()) {
        throw NullPointerException();
    }
    if (full_) {
        mfcutil::widgets::attachEmbeddedButton(getItemHandle(SOURCE_PATH), getItemHandle(SELECT_SOURCE));
    }
    // These are plain fields of the widget and need no window, so they can also be set on a curve
    // page, where the control is not bound.
    additionalOffset_.pickTarget = OFFSET_PICK_TARGET;
    additionalOffset_.defaultValue = 0.0;
    // The page base answers the tooltips; each control is made a tool here.
    enableDialogToolTips(*this);
    // The order counts: localize ends in updateControls, which draws the summary from the surface
    // counts and inserts tree nodes that refer to the pictures. Both have to be ready before it
    // runs.
    createImageList();
    countSurfaces();
    localize();
    return true;
}

void GeometryPropertyPage::createImageList() {
    // Room for the seven entries of TREE_PICTURES, with no growth. The mask flag is needed for the
    // transparent colour used below.
    const ui::ImageListHandle images =
        ui::imageListCreate(TREE_PICTURE_SIZE, TREE_PICTURE_SIZE, ui::ILC_COLOR24 | ui::ILC_MASK, 7, 0);
    for (int32_t picture : TREE_PICTURES) {
        // Missing pictures leave their place empty; the items keep their indices.
        if (ui::GdiObjectHandle bitmap = ui::loadBitmapResource(nullptr, ui::ResourceName(picture))) {
            // Black pixels become transparent. The image list takes its own copy of the bitmap, so
            // the loaded one is deleted right away and would leak otherwise.
            ui::imageListAddMasked(images, bitmap, 0x000000);
            ui::deleteObject(bitmap);
        }
    }
    // A tree control does not destroy the list it gives up but hands it back, so the caller has to
    // free it.
    if (const ui::ImageListHandle previous = tree_.SetImageList(images, ui::TVSIL_NORMAL)) {
        ui::imageListDestroy(previous);
    }
}

// Sets the captions and can be run again when the language changes. It finishes with
// updateControls because the summary and the tree labels contain translated words too.
void GeometryPropertyPage::localize() {
    // Before the window exists there is nothing to label. OnInitDialog calls this method once the
    // controls are there.
    if (m_hWnd == nullptr) {
        return;
    }
    const bool curveBased = isCurveBased();
    const auto text = [this](int32_t id, const Message& message) { setItemText(id, message.getId()); };
    if (!curveBased) {
        text(SURFACES_FRAME, GEOMETRY_SURFACES);
        text(ADD_SURFACES, GEOMETRY_ADD);
        text(ADD_ALL_SURFACES, GEOMETRY_ADD_ALL);
        text(REMOVE_ALL_SURFACES, GEOMETRY_REMOVE_ALL);
        text(STEREOLITHOGRAPHY_FRAME, GEOMETRY_STEREOLITHOGRAPHY);
        text(SOURCE_LABEL, GEOMETRY_SOURCE);
        text(SIZE_LABEL, GEOMETRY_SIZE);
        text(DATE_LABEL, GEOMETRY_DATE);
        text(PATH_LABEL, GEOMETRY_PATH);
        // The other captions are set by message id. This one is set as finished text because it
        // must be formatted first, so the request for the message is reported explicitly.
        notifyMessageRequested(GEOMETRY_RATIO.getId());
        setItemTextIfChanged(RATIO_LABEL, formatPrintf(std::u16string_view(getMessageText(GEOMETRY_RATIO))));
        text(INVALIDATE, GEOMETRY_INVALIDATE);
        text(REPAIR, GEOMETRY_REPAIR);
        text(EXPORT, GEOMETRY_EXPORT);
        text(CONTAINMENT_FRAME, GEOMETRY_CONTAINMENT);
        text(CONTAINMENT_INSIDE, GEOMETRY_INSIDE);
        text(CONTAINMENT_CENTER, GEOMETRY_CENTER);
        text(CONTAINMENT_OUTSIDE, GEOMETRY_OUTSIDE);
        text(OFFSET_LABEL, GEOMETRY_OFFSET);
    }
    if (full_) {
        text(FOLLOW_CONTAINMENT, GEOMETRY_FOLLOW_CONTAINMENT);
    }
    text(BOUNDARIES_FRAME, GEOMETRY_BOUNDARIES);
    text(ADD_BOUNDARIES, GEOMETRY_ADD_BOUNDARIES);
    text(REMOVE_ALL_BOUNDARIES, GEOMETRY_REMOVE_ALL_BOUNDARIES);
    text(REMOVE_BOUNDARIES, GEOMETRY_REMOVE);
    text(MANAGER, GEOMETRY_MANAGER);
    text(SELECT_BY_ENTITIES, GEOMETRY_SELECT_BY_ENTITIES);
    text(TYPE_LABEL, GEOMETRY_TYPE);
    if (!curveBased) {
        // setItems replaces the list, so the choice is remembered by its value and selected again
        // among the newly translated items. updateControls afterwards selects the value held by
        // the parameter.
        const int32_t selected = filePolicy_.getSelectedValue();
        filePolicy_.setItems(std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{
            {POLICY_SELECTED_GEOMETRY, getMessageText(GEOMETRY_USE_SELECTED)},
            {POLICY_EXTERNAL, getMessageText(GEOMETRY_USE_FILE)}});
        filePolicy_.selectValue(selected);
    }
    updateControls();
    // The accelerator keys come from the ampersands in the captions, so duplicates can be looked
    // for once the texts are in place.
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// Brings the controls in line with the parameters and the read-only state. It can be called
// repeatedly, and each call also rebuilds the chain tree through insertChains, so item handles
// from before do not survive it.
void GeometryPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    const bool r = isReadOnly();
    const Strategy::Type s = strategy();
    const bool curveBased = Strategy::isCurveBased(s);
    const ParameterContainer& set = getParameterMap();
    // Works from the cached counts and does not ask the host for new ones. Code that changes the
    // surfaces has to refresh the counts first.
    updateSurfaceSummary();
    if (!curveBased) {
        for (int32_t id : {ADD_SURFACES, ADD_ALL_SURFACES, REMOVE_ALL_SURFACES}) {
            enableItem(id, !r);
        }
        for (int32_t id : {FILE_SIZE, FILE_DATE, SOURCE_PATH}) {
            showItem(id);
        }
    }
    if (full_) {
        showItem(ADD_SILHOUETTE);
    }
    if (!curveBased) {
        enableItem(FILE_POLICY, !r);
        filePolicy_.selectValue(set.getInteger(ParameterID::GEOMETRY_STL_POLICY));
        updateToleranceFields();
        const int32_t mode = set.getInteger(ParameterID::LINKING_CONTAINMENT_MODE);
        const bool swarf = s == Strategy::SWARF;
        // The mode numbers are the ones the three click handlers pass to setContainmentMode: 0 for
        // center, 1 for inside and 2 for outside. A stored value outside these leaves the three
        // buttons unchecked.
        const std::pair<mfcutil::widgets::RadioWidget*, int32_t> radios[] = {
            {&containmentCenter_, 0}, {&containmentInside_, 1}, {&containmentOutside_, 2}};
        for (const auto& [radio, value] : radios) {
            radio->SetCheck(mode == value ? ui::BST_CHECKED : 0);
            // Swarf does not use the containment settings of this page, so the mode buttons and
            // the offset are disabled for it even when the page can be edited.
            radio->EnableWindow(!r && !swarf);
        }
        additionalOffset_.setValue(set.get<double>(ParameterID::LINKING_CONTAINMENT_OFFSET));
        // On a read-only page the offset field stays enabled but refuses typing, so its value can
        // still be read and copied. Its spin buttons are disabled outright, since they would
        // change the value.
        additionalOffset_.SendMessage(ui::EM_SETREADONLY, r && !swarf ? 1 : 0, 0);
        additionalOffset_.EnableWindow(!swarf);
        offsetSpin_.EnableWindow(!r && !swarf);
        offsetSpin_.minimum = -OFFSET_LIMIT;
        offsetSpin_.maximum = OFFSET_LIMIT;
        updateContainmentPicture();
        if (full_) {
            followContainment_.SetCheck(set.get<bool>(ParameterID::BOUNDARIES_FOLLOW_CONTAINMENT) ? 1 : 0);
            // Following the containment applies to contour alone; for other strategies the box is
            // hidden as well as disabled.
            followContainment_.EnableWindow(!r && s == Strategy::CONTOUR);
            followContainment_.ShowWindow(s == Strategy::CONTOUR ? ui::SW_SHOW : ui::SW_HIDE);
            trimAgainstCheck_.SetCheck(set.get<bool>(ParameterID::TRIM_AGAINST_CHECK) ? 1 : 0);
            const bool shown =
                s == Strategy::CONTOUR || (isShownForBeta(s) && Options::options().getBetaMode());
            bool enabled = !r;
            // Trimming cannot be combined with an active spiral. A contour operation with SPIRAL
            // set therefore shows the box greyed out, and with SPIRAL off it can be clicked. The
            // parameter is read after contains has confirmed it, because not each set has it.
            if (shown && set.contains(ParameterID::SPIRAL)) {
                enabled = !r && !set.get<bool>(ParameterID::SPIRAL);
            }
            trimAgainstCheck_.EnableWindow(enabled);
            trimAgainstCheck_.ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE);
            autoAddAll_.SetCheck(set.get<bool>(ParameterID::AUTO_ADD_ALL_SURFACES) ? 1 : 0);
            autoAddAll_.EnableWindow(!r);
        }
    }
    updateStereolithography();
    // This is the coarse state, from the read-only flag alone. insertChains below narrows it for
    // the remove button and the type list according to the caret, so it has to run after this
    // loop.
    for (int32_t id : {ADD_BOUNDARIES, REMOVE_BOUNDARIES, REMOVE_ALL_BOUNDARIES, CHAIN_TYPE, MANAGER,
                       SELECT_BY_ENTITIES}) {
        enableItem(id, !r);
    }
    insertChains();
}

// ---- surfaces and solids ----

void GeometryPropertyPage::countSurfaces() {
    // Takes both numbers from the host together. The summary needs the visible total as well as
    // the operation's own counts to tell how many surfaces are left unselected.
    const uint32_t id = operationId();
    visibleSurfaceCount_ = MasterCam::countVisibleSurfaces();
    surfaceCounts_ = MasterCam::getOperationSurfaces(id);
}

// Builds the text from the cached counts, enables the export and refreshes the swarf page. The
// last step also happens on curve pages, where the summary itself is skipped.
void GeometryPropertyPage::updateSurfaceSummary() {
    if (!isCurveBased()) {
        const int32_t n = surfaceCounts_.total();
        std::u16string summary;
        if (n == 0) {
            summary = getMessageText(SUMMARY_NONE);
        } else {
            const std::pair<const Message*, int32_t> lines[] = {
                {&SUMMARY_SURFACES, surfaceCounts_.driveSurfaces},
                {&SUMMARY_SOLIDS, surfaceCounts_.driveSolids},
                {&SUMMARY_CHECK_SURFACES, surfaceCounts_.checkSurfaces},
                {&SUMMARY_CHECK_SOLIDS, surfaceCounts_.checkSolids}};
            // Kinds with a count of zero get no line, so an operation with drive surfaces alone
            // shows one line here.
            for (const auto& [word, count] : lines) {
                if (count != 0) {
                    summary += format(getMessageText(*word) + SUMMARY_LINE, count);
                }
            }
            // With a total of 4 and 10 visible, the text ends in "Unselected: 6". When the total
            // reaches or exceeds the visible count the line is dropped, so a negative number
            // cannot appear. The 64-bit values keep the subtraction from overflowing.
            if (static_cast<int64_t>(n) < static_cast<int64_t>(visibleSurfaceCount_)) {
                summary += format(getMessageText(SUMMARY_UNSELECTED) + SUMMARY_LINE,
                                  static_cast<int64_t>(visibleSurfaceCount_) - n);
            }
        }
        if (surfaceSummary_.m_hWnd != nullptr) {
            surfaceSummary_.setText(summary);
        }
        // There is nothing to export without surfaces or solids, so the button follows the count
        // as well as the read-only state.
        enableItem(EXPORT, !isReadOnly() && n > 0);
    }
    // The sheet need not have a swarf page; a null result skips the refresh.
    if (ParametersPropertyPage* swarf = getSheet().getPage(PageClass::SWARF)) {
        // The swarf page shows values that depend on the surfaces.
        swarf->updateControls();
    }
}

void GeometryPropertyPage::onClickedAddSurfaces() {
    getSheet().selectFromGraphics(PICK_SURFACES, 0);
    // The summary shows cached counts, so they are fetched again after the pick and before the
    // redraw.
    countSurfaces();
    updateSurfaceSummary();
}

// Runs the pick under its own code, PICK_SURFACES_AGAIN, and marks the surfaces as modified
// whatever was chosen.
void GeometryPropertyPage::reselectSurfaces() {
    getSheet().selectFromGraphics(PICK_SURFACES_AGAIN, 0);
    surfacesModified = true;
    countSurfaces();
    updateSurfaceSummary();
}

void GeometryPropertyPage::onClickedAddAllSurfaces() {
    if (isCurveBased()) {
        return;
    }
    const uint32_t id = operationId();
    // The second argument tells the host call whether the strategy is swarf.
    MasterCam::Operation::updateSurfaces(id, strategy() == Strategy::SWARF);
    // Just the operation's own counts are read again; the visible count keeps the value from the
    // last countSurfaces.
    surfaceCounts_ = MasterCam::getOperationSurfaces(id);
    surfacesModified = true;
    updateSurfaceSummary();
}

void GeometryPropertyPage::onClickedRemoveAllSurfaces() {
    // The call returns the counts that hold after the removal, so no second query to the host is
    // needed.
    surfaceCounts_ = MasterCam::Operation::removeSurfaces(operationId());
    surfacesModified = true;
    updateSurfaceSummary();
}

// Offers the surfaces of other operations, either added to this one's or replacing them. Both
// submenus list the same operations in the same order, and the command number tells which submenu
// was used and which operation was picked.
void GeometryPropertyPage::onRClickSurfaces(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    if (isCurveBased() || isReadOnly()) {
        return;
    }
    const uint32_t own = operationId();
    const std::vector<uint32_t> ids = MasterCam::getOperationIds();
    const auto c = static_cast<uint32_t>(ids.size());
    mfcutil::widgets::ContextMenu menu;
    menu.CreatePopupMenu();
    ui::CMenu add;
    ui::CMenu replace;
    add.CreatePopupMenu();
    replace.CreatePopupMenu();
    std::vector<uint32_t> offered;
    for (uint32_t id : ids) {
        // The operation itself cannot be its own source, and operations that isHookOperation
        // rejects are left out.
        if (id == own || !MasterCam::isHookOperation(id)) {
            continue;
        }
        offered.push_back(id);
        // Numbering starts at 1 because 0 is what the menu returns when nothing is chosen. With 5
        // operations of which 3 are offered, the add items get 1 to 3 and the replace items 11 to
        // 13. Since no more than c are offered, the two ranges cannot meet.
        const auto k = static_cast<uint32_t>(offered.size());
        const std::u16string name = getOperationDisplayNameById(id);
        add.AppendMenu(ui::MF_STRING, k, name.c_str());
        replace.AppendMenu(ui::MF_STRING, 2 * c + k, name.c_str());
    }
    // An empty submenu would give no explanation, so each gets one greyed entry, which cannot be
    // chosen.
    if (offered.empty()) {
        const std::u16string none = getMessageText(MENU_NONE);
        add.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, 0, none.c_str());
        replace.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, 0, none.c_str());
    }
    // Detach gives up the wrapper's ownership, since a submenu is destroyed together with the menu
    // it hangs in. Without it the handle would be destroyed twice.
    menu.AppendMenu(ui::MF_POPUP, reinterpret_cast<uintptr_t>(add.Detach()),
                    getMessageText(MENU_ADD).c_str());
    menu.AppendMenu(ui::MF_POPUP, reinterpret_cast<uintptr_t>(replace.Detach()),
                    getMessageText(MENU_REPLACE).c_str());
    surfaceSummary_.SetFocus();
    const uint32_t position = ui::getMessagePos();
    // The halves are signed 16-bit screen coordinates. On a monitor left of the primary one x can
    // be 0xFFF6, which must become -10 and not 65526.
    const ui::Point at{static_cast<int16_t>(ui::loWord(position)),
                       static_cast<int16_t>(ui::hiWord(position))};
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it to the window,
    // so the choice is handled right here. Zero means the menu was dismissed.
    const uint32_t command = menu.trackAt(at, this, ui::TPM_RIGHTBUTTON | ui::TPM_RETURNCMD);
    if (command == 0) {
        return;
    }
    uint32_t source = 0;
    if (command >= 1 && command <= offered.size()) {
        source = offered[command - 1];
    } else if (command > 2 * c && command - 2 * c <= offered.size()) {
        // Takes off the replace offset and the start at 1: with 5 operations, command 12 becomes
        // index 1, the second one offered.
        source = offered[command - 2 * c - 1];
        // The old surfaces have to go before the new ones are added below; the other way round the
        // removal would take the added ones too.
        MasterCam::Operation::removeSurfaces(own);
    } else {
        return;
    }
    MasterCam::Operation::addSurfacesOf(own, source);
    surfacesModified = true;
    countSurfaces();
    updateSurfaceSummary();
}

void GeometryPropertyPage::onClickedAutoAddAll() {
    getParameterMap().set(ParameterID::AUTO_ADD_ALL_SURFACES, autoAddAll_.GetCheck() == ui::BST_CHECKED);
}

void GeometryPropertyPage::onClickedTrimAgainstCheck() {
    getParameterMap().set(ParameterID::TRIM_AGAINST_CHECK, trimAgainstCheck_.GetCheck() == ui::BST_CHECKED);
    // Other pages may show values that depend on this parameter, so the whole sheet is refreshed
    // and not just this page.
    getSheet().updateAllPages();
}

// ---- tool containment ----

void GeometryPropertyPage::onClickedFollowContainment() {
    getParameterMap().set(ParameterID::BOUNDARIES_FOLLOW_CONTAINMENT,
                          followContainment_.GetCheck() == ui::BST_CHECKED);
}

// Stores the mode first, because the picture is chosen by reading the parameter back. The radio
// buttons are not set here; updateControls does that from the same parameter.
void GeometryPropertyPage::setContainmentMode(int32_t mode) {
    getParameterMap().set(ParameterID::LINKING_CONTAINMENT_MODE, mode);
    updateContainmentPicture();
}

void GeometryPropertyPage::onClickedContainmentCenter() { setContainmentMode(0); }
void GeometryPropertyPage::onClickedContainmentInside() { setContainmentMode(1); }
void GeometryPropertyPage::onClickedContainmentOutside() { setContainmentMode(2); }

void GeometryPropertyPage::onKillFocusAdditionalOffset() {
    ParameterContainer& set = getParameterMap();
    // The stored offset is passed in with the request. An empty result means there is no value to
    // take over, and the parameter keeps what it had.
    const std::optional<double> value =
        additionalOffset_.getValue(set.get<double>(ParameterID::LINKING_CONTAINMENT_OFFSET));
    if (value) {
        set.set(ParameterID::LINKING_CONTAINMENT_OFFSET, *value);
    }
}

void GeometryPropertyPage::updateContainmentPicture() {
    const int32_t mode = getParameterMap().getInteger(ParameterID::LINKING_CONTAINMENT_MODE);
    // A curve page has no picture control, so the window is tested before a bitmap is set. Modes
    // other than 1 and 2 get the center picture.
    if (containmentPicture_.m_hWnd != nullptr) {
        containmentPicture_.setBitmap(mode == 1   ? PICTURE_INSIDE
                                      : mode == 2 ? PICTURE_OUTSIDE
                                                  : PICTURE_CENTER);
    }
}

// ---- tooltips ----

std::optional<std::u16string> GeometryPropertyPage::getToolTipText(int32_t controlId) {
    // An empty optional stands for no tooltip, both when the option is off and when tipOf knows no
    // text for the control. The option is read at each request, so a change takes effect without
    // reopening the page.
    if (!Options::options().get(&Options::Values::showToolTips)) {
        return std::nullopt;
    }
    const Message* tip = tipOf(controlId);
    if (tip == nullptr) {
        return std::nullopt;
    }
    // The request is reported before the text is fetched, as localize does for the ratio label,
    // because the text is returned directly rather than set by its id.
    notifyMessageRequested(tip->getId());
    return getMessageText(*tip);
}
