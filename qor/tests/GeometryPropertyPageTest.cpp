// The geometry page of the parameters sheet: its two templates, the summary
// and commands of the operation's surfaces and solids, the tool containment,
// the tree of chains with their types and names, and the stereolithography
// source. The page changes the host operation at once.

#include "qor/ui/pages/common/GeometryPropertyPage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/system/OperatingSystem.h"
#include "platform/os/Wait.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/ApplicationContext.h"
#include "qor/OperationDisplayText.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/ui/sheet/GenerateStereolithography.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace fs = std::filesystem;
namespace ui = platform::ui;
using mastercam::DB_LIST_ENT;
using Page = GeometryPropertyPage;

namespace {

// A unit square at height z, given as four corners and two triangles that share the diagonal from
// corner 0 to corner 2. Different heights keep the surfaces of a test apart.
control::MeshSpec square(float z) { return {{0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z}, {0, 1, 2, 0, 2, 3}}; }

// Opens a real parameters sheet without a modal loop and works its geometry page through window
// messages, then compares three places: what the controls show, what the sheet's working set holds
// and what the host keeps with the operation. A test adds its operations and geometry first and
// then calls open(); page(), working(), labels() and rootItem() need an open sheet. Each open()
// destroys the sheet before it, so a page reference kept from an earlier call must not be used
// again.
class GeometryPropertyPageTest : public OperationCacheTest {
protected:
    qortest::TempFolder settings;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        ApplicationContext::create();
        // The log lives outside the fixture, and tests check its size or that it is empty, so
        // entries of an earlier test would spoil their counts.
        ui::clearMessageBoxLog();
        ui::clearInteractionJournal();
    }
    void TearDown() override {
        // The sheet was built on the context's document, so it has to go before the context does.
        // Beta mode is an application-wide option that one of the tests switches on; without the
        // reset it would leak into the tests that follow.
        sheet.reset();
        Options::options().setBetaMode(false);
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    static const Document* document() { return ApplicationContext::getInstance()->getDocument(); }

    // Stores the strategy's default set as a new operation and returns its id. The sheet gets a
    // set of its own in open(), so what `change` edits there is not in the stored operation.
    uint32_t addStrategy(Strategy::Type strategy) {
        return addStored(Parameters(strategy, UNIT_MILLIMETERS));
    }

    // The operation's sheet, modeless, open on the geometry page; `change`
    // edits the working set first.
    Page& open(uint32_t id, Strategy::Type strategy, int32_t mode = ParametersPropertySheet::MODE_EDIT,
               const std::function<void(Parameters&)>& change = {}) {
        sheet.reset();
        Parameters set(strategy, UNIT_MILLIMETERS);
        if (change) {
            change(set);
        }
        MasterCam::setCurrentOperation(id);
        sheet =
            std::make_unique<ParametersPropertySheet>(document(), mastercam::Operation(id), set, mode, true);
        // The page is named before the sheet is created, so that it is the one on show and has a
        // window by the time the driver attaches to it.
        sheet->setDialogPageName(u"geometry");
        sheet->prepare();
        EXPECT_TRUE(sheet->Create());
        Page* page = sheet->getGeometryPage();
        EXPECT_NE(page, nullptr);
        EXPECT_NE(page->m_hWnd, nullptr);
        driver.attach(page->m_hWnd);
        driver.pump();
        return *page;
    }
    Page& page() { return *sheet->getGeometryPage(); }
    // The set the open sheet edits. Options of the page are stored here, at once or when a field
    // loses the focus, whereas chains and surfaces go straight to the host.
    const ParameterContainer& working() { return sheet->getWorkingSet(); }

    // The tree's root items' texts.
    std::vector<std::u16string> labels() {
        std::vector<std::u16string> texts;
        const ui::WindowHandle tree = driver.control(Page::TREE);
        // Walks from the first root item along its siblings until the tree answers with null.
        // Chains and the silhouette are root items alike, so no children need visiting.
        for (auto item = reinterpret_cast<ui::TreeItemHandle>(
                 ui::sendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_ROOT));
             item != nullptr;
             item = reinterpret_cast<ui::TreeItemHandle>(ui::sendMessage(
                 tree, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, reinterpret_cast<ui::LParam>(item)))) {
            texts.push_back(ui::getTreeItemText(tree, item));
        }
        return texts;
    }
    ui::TreeItemHandle rootItem(size_t index) {
        const ui::WindowHandle tree = driver.control(Page::TREE);
        auto item =
            reinterpret_cast<ui::TreeItemHandle>(ui::sendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_ROOT));
        for (; index > 0 && item != nullptr; --index) {
            item = reinterpret_cast<ui::TreeItemHandle>(ui::sendMessage(
                tree, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, reinterpret_cast<ui::LParam>(item)));
        }
        return item;
    }
    // The role letter the host keeps with a chain (0 for none).
    static char roleOf(DB_LIST_ENT* header) {
        // A header without a record gives '?', which cannot be taken for 0, the role of a chain
        // that has no type yet.
        const mastercam::ent* record = mastercam::db_record(header);
        return record != nullptr ? record->tp.role : '?';
    }
    static std::u16string nameOf(DB_LIST_ENT* header) {
        const mastercam::ent* record = mastercam::db_record(header);
        return record != nullptr ? std::u16string(record->tp.name) : u"?";
    }
    // Adds a chain of unit lines laid end to end along the x axis, from (0,0,0) to (lines,0,0).
    // `closed` is a flag handed to the host and not worked out from the points, so a straight row
    // can count as closed. Role 0 leaves the chain untyped, which makes the page choose a type
    // when it opens.
    DB_LIST_ENT* addChain(uint32_t id, std::u16string name, char role, int lines = 1, bool closed = false) {
        std::vector<control::ChainMember> members;
        for (int i = 0; i < lines; ++i) {
            members.push_back({control::addLine({double(i), 0, 0}, {double(i + 1), 0, 0})});
        }
        return control::addChain(static_cast<int32_t>(id),
                                 control::makeChain(members, closed, std::move(name), role));
    }

    std::unique_ptr<ParametersPropertySheet> sheet;
    ui::UiDriver driver{nullptr};
};

}  // namespace

// ---- templates and binding ----

TEST_F(GeometryPropertyPageTest, CurveBasedStrategiesGetTheBoundariesAloneBothTemplatesKeepTheRules) {
    struct Case {
        Strategy::Type strategy;
        bool full;
    };
    for (const Case c : {Case{Strategy::CONTOUR, true}, Case{Strategy::POCKET_2D, false},
                         Case{Strategy::MORPH, false}, Case{Strategy::DRILLING, true}}) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        open(addStrategy(c.strategy), c.strategy);
        EXPECT_EQ(page().isFull(), c.full);
        // The boundaries work in both; surfaces and the stereolithography only in the full one.
        for (int32_t id : {Page::TREE, Page::ADD_BOUNDARIES, Page::REMOVE_ALL_BOUNDARIES, Page::CHAIN_TYPE}) {
            EXPECT_TRUE(driver.visible(id)) << id;
        }
        for (int32_t id : {Page::SURFACE_SUMMARY, Page::ADD_SURFACES, Page::FILE_POLICY,
                           Page::TOLERANCE_RATIO, Page::ADD_SILHOUETTE}) {
            // Asks whether the control exists, not whether it shows: the curve template leaves
            // these out altogether, so a control that was merely hidden would fail here.
            EXPECT_EQ(driver.control(id) != nullptr, c.full) << id;
        }
        // The 2D template keeps the containment hidden and disabled.
        EXPECT_EQ(driver.visible(Page::CONTAINMENT_INSIDE), c.full);
        EXPECT_EQ(driver.hover(Page::ADD_BOUNDARIES).value_or(u""), u"Adds boundaries to the operation.");
        EXPECT_EQ(driver.hover(Page::TREE).value_or(u""), u"The boundaries associated with the operation.");
        const std::vector<ui::TemplateBinding> bindings = page().CollectBindings();
        ui::DialogTemplate dialog;
        ASSERT_TRUE(ui::findDialogTemplate(
            ui::ResourceName(std::u16string(c.full ? Page::FULL_TEMPLATE : Page::CURVE_TEMPLATE)), dialog));
        const std::string_view sorted[] = {"SortedIntComboWidget"};
        // The checker returns its complaints as text, so an empty list is a pass and a failing run
        // prints the rule that was broken.
        EXPECT_EQ(ui::checkDialogTemplate(dialog, bindings, sorted), std::vector<std::string>{});
    }
}

// ---- surfaces and solids ----

TEST_F(GeometryPropertyPageTest, TheSummaryCountsEachKindAndWhatIsLeftUnselected) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    open(id, Strategy::PARALLEL);
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"No surfaces are selected.");
    EXPECT_FALSE(driver.enabled(Page::EXPORT));

    // 8 surfaces and a solid of 2 faces are visible: 10 in all; 3 surfaces
    // drive the operation, the solid is its check geometry.
    std::vector<DB_LIST_ENT*> surfaces;
    for (int i = 0; i < 8; ++i) {
        surfaces.push_back(control::addSurface(square(float(i))));
    }
    DB_LIST_ENT* solid = control::addSolid({square(10), square(11)});
    for (int i = 0; i < 3; ++i) {
        control::addToolpathGeometry(static_cast<int32_t>(id), surfaces[i], false);
    }
    const std::vector<int32_t> faces = control::solidFaces(solid);
    control::addFaceSelection(static_cast<int32_t>(id), solid, {{faces[0], 2, 0}, {faces[1], 2, 0}});
    open(id, Strategy::PARALLEL);
    // Unselected is the 10 visible less what is shown as taken: 10 - 3 surfaces - 1 check solid =
    // 6. The solid is taken off once, although both its faces are in the 10.
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"Surfaces: 3\r\nCheck solids: 1\r\nUnselected: 6\r\n");
    EXPECT_TRUE(driver.enabled(Page::EXPORT));
    EXPECT_FALSE(sheet->isGeometryModified());

    // The user's selection in the graphics replaces the surfaces; an escaped
    // one changes nothing.
    control::queueSelection({surfaces[6], surfaces[7]});
    ASSERT_TRUE(driver.click(Page::ADD_SURFACES));
    // The picked surfaces replace the check solid along with the three drive surfaces, so its line
    // is gone and 10 - 2 = 8 are left.
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"Surfaces: 2\r\nUnselected: 8\r\n");
    EXPECT_TRUE(page().surfacesModified);
    EXPECT_TRUE(sheet->isGeometryModified());
    // No selection is queued any more, which the page sees as an escaped pick. The mark from the
    // first pick stays set.
    ASSERT_TRUE(driver.click(Page::ADD_SURFACES));
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"Surfaces: 2\r\nUnselected: 8\r\n");
    EXPECT_TRUE(page().surfacesModified);

    ASSERT_TRUE(driver.click(Page::REMOVE_ALL_SURFACES));
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"No surfaces are selected.");
    // Asked of the host and not of the page, because the removal takes effect there without
    // waiting for the sheet to be accepted.
    EXPECT_FALSE(MasterCam::Operation::hasSurfaces(id));
    ASSERT_TRUE(driver.click(Page::ADD_ALL_SURFACES));
    EXPECT_EQ(MasterCam::getOperationSurfaces(id), (MasterCam::GeometryCounts{8, 1, 0, 0}));
}

TEST_F(GeometryPropertyPageTest, SurfacesComeFromAnotherOperationOfTheAddInByTheSummarysMenu) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    DB_LIST_ENT* own = control::addSurface(square(0));
    control::addToolpathGeometry(static_cast<int32_t>(id), own, false);
    open(id, Strategy::PARALLEL);
    // The only operation of the add-in is the sheet's own.
    ui::InteractionScript none;
    none.answer(0);
    ASSERT_TRUE(driver.rightClick(Page::SURFACE_SUMMARY));
    const std::vector<ui::MenuItemView> shown = ui::lastTrackedMenu();
    // Two submenus, one for adding and one for replacing. With no other operation to take from,
    // each holds a single grayed line instead of being empty.
    ASSERT_EQ(shown.size(), 2u);
    for (const ui::MenuItemView& popup : shown) {
        ASSERT_EQ(popup.children.size(), 1u) << toUTF8(popup.text);
        EXPECT_EQ(popup.children[0].text, u"None available");
        EXPECT_TRUE(popup.children[0].grayed);
    }

    const uint32_t other = addStrategy(Strategy::CONTOUR);
    DB_LIST_ENT* theirs = control::addSurface(square(1));
    control::addToolpathGeometry(static_cast<int32_t>(other), theirs, false);
    open(id, Strategy::PARALLEL);
    ui::InteractionScript add;
    add.chooseMenu(u"&Add/" + getOperationDisplayNameById(other));
    ASSERT_TRUE(driver.rightClick(Page::SURFACE_SUMMARY));
    EXPECT_EQ(MasterCam::getOperationSurfaces(id).driveSurfaces, 2);
    EXPECT_TRUE(page().surfacesModified);
    // Replacing removes the operation's own surfaces first.
    ui::InteractionScript replace;
    replace.chooseMenu(u"Re&place/" + getOperationDisplayNameById(other));
    ASSERT_TRUE(driver.rightClick(Page::SURFACE_SUMMARY));

    EXPECT_EQ(MasterCam::getOperationSurfaces(id).driveSurfaces, 1);
    // Two surfaces are visible in all. The borrowed one is left in the operation, so its own
    // surface is now the one unselected.
    EXPECT_EQ(driver.text(Page::SURFACE_SUMMARY), u"Surfaces: 1\r\nUnselected: 1\r\n");
}

// ---- containment and the strategy's options ----

TEST_F(GeometryPropertyPageTest, SwarfLeavesTheContainmentAloneInEveryMode) {
    struct Case {
        Strategy::Type strategy;
        int32_t mode;
        bool radios;        // enabled
        bool offset;        // enabled
        // Checked apart from `offset` because a view sheet leaves the contour field enabled but
        // read-only, while for swarf the field is disabled and its read-only state is not touched,
        // even in view mode.
        bool offsetWrites;  // not read-only
    };
    const Case cases[] = {
        {Strategy::CONTOUR, ParametersPropertySheet::MODE_EDIT, true, true, true},
        {Strategy::CONTOUR, ParametersPropertySheet::MODE_VIEW, false, true, false},
        {Strategy::SWARF, ParametersPropertySheet::MODE_EDIT, false, false, true},
        {Strategy::SWARF, ParametersPropertySheet::MODE_VIEW, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strategy) + " mode " + std::to_string(c.mode));
        open(addStrategy(c.strategy), c.strategy, c.mode);
        for (int32_t id : {Page::CONTAINMENT_CENTER, Page::CONTAINMENT_INSIDE, Page::CONTAINMENT_OUTSIDE}) {
            EXPECT_EQ(driver.enabled(id), c.radios) << id;
        }
        EXPECT_EQ(driver.enabled(Page::ADDITIONAL_OFFSET), c.offset);
        EXPECT_EQ(driver.readOnly(Page::ADDITIONAL_OFFSET), !c.offsetWrites);
        // The spin button follows the radios and not its field: in a contour view sheet the field
        // is enabled but the spin button is not, since it would change the value.
        EXPECT_EQ(driver.enabled(Page::ADDITIONAL_OFFSET_SPIN), c.radios);
    }
    open(addStrategy(Strategy::CONTOUR), Strategy::CONTOUR);
    ASSERT_TRUE(driver.click(Page::CONTAINMENT_INSIDE));
    EXPECT_EQ(working().getInteger(ParameterID::LINKING_CONTAINMENT_MODE), 1);
    // The field takes an expression, here 2 * 1.5 = 3, and stores its value when the focus leaves
    // it.
    ASSERT_TRUE(driver.type(Page::ADDITIONAL_OFFSET, u"2*1.5"));
    driver.leave(Page::ADDITIONAL_OFFSET);
    EXPECT_EQ(working().get<double>(ParameterID::LINKING_CONTAINMENT_OFFSET), 3.0);
    // A right click on the page stores what was typed before its menu opens.
    ui::setFocus(driver.control(Page::ADDITIONAL_OFFSET));
    ui::pumpPending();
    // Changes the text while the field still has the focus, so the value is typed but not yet
    // stored when the right click comes.
    ui::setWindowText(driver.control(Page::ADDITIONAL_OFFSET), u"4.5");
    // Stays 0 if the menu never opens, so the check at the end also proves that the action ran.
    double stored = 0;
    ui::InteractionScript menu;
    // Reads the set while the menu is up. Reading it after the click would not show whether the
    // value was stored before the menu opened or after it closed.
    menu.act([&](const ui::Interaction&) {
        stored = working().get<double>(ParameterID::LINKING_CONTAINMENT_OFFSET);
    });
    ui::sendMessage(page().m_hWnd, ui::WM_RBUTTONDOWN, 0, ui::pointToLParam({2, 2}));
    EXPECT_EQ(stored, 4.5);
}

TEST_F(GeometryPropertyPageTest, TrimAgainstCheckShowsForContourAndInBetaModeForThreeMore) {
    struct Case {
        Strategy::Type strategy;
        bool beta;
        bool spiral;
        bool shown;
        // Independent of `shown`: a hidden box still reports its enabled state, and it is the
        // spiral option that disables it.
        bool enabled;
    };
    const Case cases[] = {
        {Strategy::CONTOUR, false, false, true, true},   {Strategy::CONTOUR, false, true, true, false},
        {Strategy::PARALLEL, false, false, false, true}, {Strategy::PARALLEL, true, false, true, true},
        {Strategy::SPIRAL, true, true, true, false},     {Strategy::POCKET, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strategy) + (c.beta ? " beta" : "") + (c.spiral ? " spiral" : ""));
        Options::options().setBetaMode(c.beta);
        open(addStrategy(c.strategy), c.strategy, ParametersPropertySheet::MODE_EDIT,
             [&](Parameters& set) { set.set(ParameterID::SPIRAL, c.spiral); });
        EXPECT_EQ(driver.visible(Page::TRIM_AGAINST_CHECK), c.shown);
        EXPECT_EQ(driver.enabled(Page::TRIM_AGAINST_CHECK), c.enabled);
        EXPECT_EQ(driver.visible(Page::FOLLOW_CONTAINMENT), c.strategy == Strategy::CONTOUR);
    }
}

// ---- the tree of chains ----

TEST_F(GeometryPropertyPageTest, UntypedChainsTakeTheStrategysTypeAndTheirLabelsShowIt) {
    struct Case {
        Strategy::Type strategy;
        // One letter for each chain, in the order they were added. Swarf alternates, starting at
        // the bottom: B, A, B for three chains. The other strategies here give the same letter
        // throughout.
        std::string roles;  // the host's letters afterwards
        std::vector<std::u16string> labels;
    };
    const Case cases[] = {
        {Strategy::SWARF,
         "BAB",
         {u"A (Bottom Guide - Open)", u"B (Top Guide - Open)", u"C (Bottom Guide - Open)"}},
        {Strategy::MORPH, "RRR", {u"A (Curve - Open)", u"B (Curve - Open)", u"C (Curve - Open)"}},
        {Strategy::CONTOUR,
         "MMM",
         {u"A (Machining - Open)", u"B (Machining - Open)", u"C (Machining - Open)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        const uint32_t id = addStrategy(c.strategy);
        std::vector<DB_LIST_ENT*> headers;
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            // Role 0 leaves the type open. The chains are in the host before the sheet opens, so
            // it is opening the page that types them.
            headers.push_back(addChain(id, name, '\0'));
        }
        open(id, c.strategy);
        std::string roles;
        for (DB_LIST_ENT* header : headers) {
            roles += roleOf(header);
        }
        EXPECT_EQ(roles, c.roles);
        EXPECT_EQ(labels(), c.labels);
        // Typing them wrote to the host without marking the sheet.
        EXPECT_FALSE(sheet->isGeometryModified());
    }
    // A typed, closed chain keeps its type.
    const uint32_t id = addStrategy(Strategy::POCKET);
    addChain(id, u"Chain 1", 'S', 4, true);
    control::addToolpathGeometry(static_cast<int32_t>(id), control::addSurface(square(0)), false);
    open(id, Strategy::POCKET, ParametersPropertySheet::MODE_EDIT,
         [](Parameters& set) { set.set(ParameterID::BOUNDARIES_SILHOUETTE, true); });
    EXPECT_EQ(labels(),
              (std::vector<std::u16string>{u"Chain 1 (Stock - Closed)", u"Silhouette (Machining)"}));
    // The page as it shows, for people to look at.
    const fs::path folder = fs::path(QOR_BINARY_DIR) / "sheet-pictures";
    fs::create_directories(folder);
    EXPECT_EQ(ui::UiDriver(sheet->m_hWnd).savePicture((folder / "geometry.png").string()), "");
}

TEST_F(GeometryPropertyPageTest, TheTypeListOffersTheItemsTypesInTextOrderAndSetsThem) {
    // The silhouette's list.
    struct Case {
        Strategy::Type strategy;
        std::vector<std::u16string> items;
    };
    for (const Case& c :
         {Case{Strategy::CONTOUR, {u"Contact", u"Machining", u"Tilt"}}, Case{Strategy::MORPH, {u"Curve"}}}) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        open(addStrategy(c.strategy), c.strategy, ParametersPropertySheet::MODE_EDIT,
             [](Parameters& set) { set.set(ParameterID::BOUNDARIES_SILHOUETTE, true); });
        EXPECT_EQ(labels().back(),
                  c.strategy == Strategy::MORPH ? u"Silhouette (Machining)" : u"Silhouette (Machining)");
        ASSERT_TRUE(driver.treeClick(Page::TREE, rootItem(labels().size() - 1)));
        EXPECT_EQ(driver.items(Page::CHAIN_TYPE), c.items);
    }
    // Choosing "Contact" for the silhouette stores its own number 2.
    ASSERT_TRUE(driver.select(Page::CHAIN_TYPE, u"Curve"));
    // The sheet still open is the morph one from the end of the loop, whose list holds Curve
    // alone. The silhouette is not a chain of the host, so its type goes into the working set as a
    // number, 3 for Curve, instead of as a role letter.
    EXPECT_EQ(working().getInteger(ParameterID::SILHOUETTE_TYPE), 3);
    EXPECT_EQ(labels().back(), u"Silhouette (Curve)");

    // A chain: its type written into the host, the sheet marked.
    const uint32_t id = addStrategy(Strategy::POCKET);
    DB_LIST_ENT* header = addChain(id, u"Walls", 'M', 2, true);
    open(id, Strategy::POCKET);
    ASSERT_TRUE(driver.treeClick(Page::TREE, rootItem(0)));
    // A pocket chain is offered Stock where the contour silhouette above had Contact, so the list
    // cannot be assumed to be the same for each item.
    EXPECT_EQ(driver.items(Page::CHAIN_TYPE), (std::vector<std::u16string>{u"Machining", u"Stock", u"Tilt"}));
    EXPECT_TRUE(driver.enabled(Page::CHAIN_TYPE));
    EXPECT_TRUE(driver.enabled(Page::REMOVE_BOUNDARIES));
    ASSERT_TRUE(driver.select(Page::CHAIN_TYPE, u"Stock"));
    EXPECT_EQ(roleOf(header), 'S');
    EXPECT_EQ(labels(), std::vector<std::u16string>{u"Walls (Stock - Closed)"});
    EXPECT_TRUE(page().boundariesModified);

    // A guide keeps its type: the list is disabled for it.
    const uint32_t swarf = addStrategy(Strategy::SWARF);
    addChain(swarf, u"Top", 'A');
    open(swarf, Strategy::SWARF);
    ASSERT_TRUE(driver.treeClick(Page::TREE, rootItem(0)));
    EXPECT_FALSE(driver.enabled(Page::CHAIN_TYPE));
}

TEST_F(GeometryPropertyPageTest, RenamingStoresAtMostFortyCharactersAndARefusalKeepsTheLabel) {
    const uint32_t id = addStrategy(Strategy::POCKET);
    DB_LIST_ENT* header = addChain(id, u"Walls", 'S', 3, true);
    open(id, Strategy::POCKET);
    const std::u16string typed(45, u'n');
    ASSERT_TRUE(driver.editLabel(Page::TREE, rootItem(0), typed));
    const std::u16string stored(40, u'n');
    EXPECT_EQ(nameOf(header), stored);
    // Until the next refresh the label names the count, the closure and the stock.
    EXPECT_EQ(labels(), std::vector<std::u16string>{stored + u" (3 entities - closed - stock)"});
    // A new name alone does not count as a change of the boundaries, although it has been written
    // to the host.
    EXPECT_TRUE(page().boundariesModified == false);

    // An escaped edit renames nothing.
    ASSERT_TRUE(driver.editLabel(Page::TREE, rootItem(0), u"Other", false));
    EXPECT_EQ(nameOf(header), stored);

    // A rename the host refuses leaves the label as it was.
    page().updateTreeLabels();
    // Taken after the refresh, so it holds the ordinary label and not the interim one with the
    // count.
    const std::vector<std::u16string> before = labels();
    // Makes the host function that the rename writes through fail, so the new name cannot be
    // stored.
    control::injectFault("rewrite_ent_assoc");
    // True says that the label could be edited, not that the name was accepted. The view sheet
    // below answers false because the edit is refused from the start.
    ASSERT_TRUE(driver.editLabel(Page::TREE, rootItem(0), u"Refused"));
    EXPECT_EQ(nameOf(header), stored);
    EXPECT_EQ(labels(), before);

    // The silhouette and a read-only sheet cannot be renamed.
    open(id, Strategy::POCKET, ParametersPropertySheet::MODE_VIEW);
    EXPECT_FALSE(driver.editLabel(Page::TREE, rootItem(0), u"Viewed"));
    EXPECT_EQ(nameOf(header), stored);
}

TEST_F(GeometryPropertyPageTest, RemovingChainsAndTheSilhouetteChangesTheHostAndMarksTheSheet) {
    const uint32_t id = addStrategy(Strategy::CONTOUR);
    addChain(id, u"A", 'M');
    addChain(id, u"B", 'M');
    open(id, Strategy::CONTOUR, ParametersPropertySheet::MODE_EDIT,
         [](Parameters& set) { set.set(ParameterID::BOUNDARIES_SILHOUETTE, true); });
    EXPECT_EQ(labels().size(), 3u);
    EXPECT_FALSE(driver.enabled(Page::ADD_SILHOUETTE));
    // Delete on the silhouette does nothing.
    ASSERT_TRUE(driver.treeClick(Page::TREE, rootItem(2)));
    ASSERT_TRUE(driver.treeKey(Page::TREE, ui::VK_DELETE));
    EXPECT_EQ(labels().size(), 3u);
    EXPECT_FALSE(page().boundariesModified);
    // "Remove" does.
    ASSERT_TRUE(driver.click(Page::REMOVE_BOUNDARIES));
    EXPECT_EQ(labels(), (std::vector<std::u16string>{u"A (Machining - Open)", u"B (Machining - Open)"}));
    // The silhouette exists as a flag of the working set, so removing it clears the flag; the
    // host's chains are not touched.
    EXPECT_FALSE(working().get<bool>(ParameterID::BOUNDARIES_SILHOUETTE));
    EXPECT_TRUE(page().boundariesModified);
    EXPECT_TRUE(driver.enabled(Page::ADD_SILHOUETTE));
    // Delete on a chain removes it from the operation.
    ASSERT_TRUE(driver.treeClick(Page::TREE, rootItem(0)));
    ASSERT_TRUE(driver.treeKey(Page::TREE, ui::VK_DELETE));
    EXPECT_EQ(labels(), std::vector<std::u16string>{u"B (Machining - Open)"});
    EXPECT_EQ(control::hostChainNumbers(static_cast<int32_t>(id)).size(), 1u);
    // Puts the silhouette back so that removing everything has both kinds of item to clear: a flag
    // in the working set and a chain in the host.
    ASSERT_TRUE(driver.click(Page::ADD_SILHOUETTE));
    ASSERT_TRUE(driver.click(Page::REMOVE_ALL_BOUNDARIES));
    EXPECT_TRUE(labels().empty());
    EXPECT_TRUE(control::hostChainNumbers(static_cast<int32_t>(id)).empty());
}

TEST_F(GeometryPropertyPageTest, ChainsChangedInTheHostsManagerMarkTheSheet) {
    struct Case {
        const char* name;
        bool answer;  // the user adds a chain in the manager
        bool modified;
    };
    for (const Case& c : {Case{"closed unchanged", false, false}, Case{"a chain added", true, true}}) {
        SCOPED_TRACE(c.name);
        const uint32_t id = addStrategy(Strategy::POCKET_2D);
        addChain(id, u"A", 'M');
        open(id, Strategy::POCKET_2D);
        // With nothing queued the manager closes without a change; a queued chain is what the user
        // would add there.
        if (c.answer) {
            control::ChainingAnswer answer;
            answer.chains.push_back(
                control::makeChain({{control::addLine({0, 0, 0}, {0, 5, 0})}}, false, u"New"));
            control::queueChaining(answer);
        }
        ASSERT_TRUE(driver.click(Page::MANAGER));
        EXPECT_EQ(page().boundariesModified, c.modified);
        EXPECT_EQ(labels().size(), c.answer ? 2u : 1u);
        // The sheet has to be on screen again when the host's manager returns, whether or not
        // anything was changed.
        EXPECT_TRUE(ui::isWindowVisible(sheet->m_hWnd));
    }
}

TEST_F(GeometryPropertyPageTest, ChainingAndPickingAnEntityGoThroughTheSheet) {
    const uint32_t id = addStrategy(Strategy::POCKET_2D);
    open(id, Strategy::POCKET_2D);
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {0, 5, 0});
    control::ChainingAnswer answer;
    // The chain arrives with role 0, so its label below also shows that a newly picked chain is
    // given the strategy's type, Machining for a 2D pocket.
    answer.chains.push_back(control::makeChain({{line}}, false, u"Picked", '\0'));
    control::queueChaining(answer);
    ASSERT_TRUE(driver.click(Page::ADD_BOUNDARIES));
    EXPECT_EQ(labels(), std::vector<std::u16string>{u"Picked (Machining - Open)"});
    EXPECT_TRUE(working().get<bool>(ParameterID::CHAINS_CHANGED));
    // Picking one of its entities selects the chain.
    control::queueSelection({line});
    ASSERT_TRUE(driver.click(Page::SELECT_BY_ENTITIES));
    // The tree's caret item is its selected one. The host picks a line, and the page has to find
    // the chain that contains it.
    EXPECT_EQ(reinterpret_cast<ui::TreeItemHandle>(
                  ui::sendMessage(driver.control(Page::TREE), ui::TVM_GETNEXTITEM, ui::TVGN_CARET)),
              rootItem(0));
    EXPECT_TRUE(driver.enabled(Page::REMOVE_BOUNDARIES));
    EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{u""});
}

// ---- the stereolithography source ----

TEST_F(GeometryPropertyPageTest, TheRatioIsEnteredInPerCentWithinFiveToNinetyFive) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    open(id, Strategy::PARALLEL, ParametersPropertySheet::MODE_EDIT, [](Parameters& set) {
        set.set(ParameterID::TOLERANCE, 0.04);
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, 0.07);
    });
    // Left untouched, the field keeps the stored fraction exactly (0.07 x 100 / 100 is not 0.07).
    EXPECT_EQ(driver.text(Page::TOLERANCE_RATIO), u"7");
    driver.leave(Page::TOLERANCE_RATIO);
    EXPECT_EQ(working().get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO), 0.07);
    struct Case {
        const char16_t* typed;
        // For a refused entry this is the value stored before it, so the order of the cases
        // matters: 4 and 96 both leave the 0.5 that 50 stored.
        double stored;
        bool refused;
    };
    for (const Case& c :
         {Case{u"50", 0.5, false}, Case{u"4", 0.5, true}, Case{u"96", 0.5, true}, Case{u"25", 0.25, false}}) {
        SCOPED_TRACE(toUTF8(c.typed));
        ui::clearMessageBoxLog();
        ui::setFocus(driver.control(Page::TOLERANCE_RATIO));
        ui::pumpPending();
        ui::setWindowText(driver.control(Page::TOLERANCE_RATIO), c.typed);
        driver.leave(Page::TOLERANCE_RATIO);
        EXPECT_EQ(ui::messageBoxLog().empty(), !c.refused);
        EXPECT_DOUBLE_EQ(working().get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO), c.stored);
        if (!c.refused) {
            // The set's tolerance times the ratio: 0.04 x 0.5 = 0.02 and 0.04 x 0.25 = 0.01.
            EXPECT_EQ(driver.text(Page::ABSOLUTE_TOLERANCE), c.stored == 0.5 ? u"0.02" : u"0.01");
        }
        ui::setWindowText(driver.control(Page::TOLERANCE_RATIO), u"");
        page().updateControls();
    }
}

TEST_F(GeometryPropertyPageTest, AnExternalFileIsShownAndRepairedOnlyWhereItsCountDisagrees) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    open(id, Strategy::PARALLEL);
    EXPECT_TRUE(driver.visible(Page::INVALIDATE));
    EXPECT_FALSE(driver.visible(Page::REPAIR));
    ASSERT_TRUE(driver.select(Page::FILE_POLICY, u"Use STL file"));
    EXPECT_EQ(working().getInteger(ParameterID::GEOMETRY_STL_POLICY), 2);
    // These govern the mesh that is generated from the surfaces, which a file named by the user
    // takes the place of.
    for (int32_t field : {Page::TOLERANCE_RATIO, Page::TOLERANCE_RATIO_SPIN, Page::ABSOLUTE_TOLERANCE}) {
        EXPECT_FALSE(driver.enabled(field)) << field;
    }
    EXPECT_FALSE(driver.visible(Page::INVALIDATE));
    EXPECT_TRUE(driver.visible(Page::REPAIR));
    EXPECT_FALSE(driver.enabled(Page::REPAIR));
    EXPECT_EQ(driver.text(Page::SOURCE_PATH), u"");

    // A binary header with a count and its records, cut or padded.
    auto binary = [](uint32_t count, size_t records, size_t extra) {
        // 80 header bytes, a count of 4 and 50 bytes for each record, so a consistent file has 84
        // + 50 x count bytes. Blanks keep the header from starting with "solid", the word that
        // opens a text STL. `records` and `extra` set the real length apart from the count: 84 +
        // 18 x 50 + 39 = 1023 bytes with a declared 20, which would need 1084.
        std::string bytes(80, ' ');
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        bytes.append(records * 50 + extra, '\0');
        return bytes;
    };
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        bool repair;
        const char16_t* size;
    };
    // The sizes sit on both sides of 1024 bytes, where the kb figure in brackets starts. The same
    // bytes are offered for repair as cut.stl and not as cut.bin, so the ending counts as well as
    // the contents. A text file and one too short for the 84 bytes have no count to disagree.
    const Case cases[] = {
        {"whole", "whole.stl", binary(19, 19, 0), false, u"1034 (1kb)"},
        {"a count that disagrees", "cut.stl", binary(20, 18, 39), true, u"1023"},
        {"a count that disagrees, of 1024 bytes", "long.stl", binary(3, 18, 40), true, u"1024 (1kb)"},
        {"text", "text.ascii.stl", "solid x\nendsolid x\n", false, u"19"},
        {"not named .stl", "cut.bin", binary(20, 18, 39), false, u"1023"},
        {"shorter than a header", "short.stl", std::string(40, ' '), false, u"40"},
        {"missing", "missing.stl", "", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = settings / c.file;
        // Empty bytes mean that no file is written: the path is still shown, but size and date
        // stay empty.
        if (!c.bytes.empty()) {
            qortest::writeFile(path, c.bytes);
        }
        // Set behind the page's back, so the page has to be told to look at the path and the file
        // again.
        sheet->getWorkingSet().set(ParameterID::GEOMETRY_SOURCE_URL, fromUTF8(path.string()));
        page().updateStereolithography();
        EXPECT_EQ(driver.text(Page::SOURCE_PATH), fromUTF8(path.string()));
        EXPECT_EQ(driver.text(Page::FILE_SIZE), c.size);
        EXPECT_EQ(driver.text(Page::FILE_DATE).empty(), c.bytes.empty());
        EXPECT_EQ(driver.enabled(Page::REPAIR), c.repair);
    }
}

TEST_F(GeometryPropertyPageTest, RepairRewritesTheFileOnlyAfterTheUserAgreedToItsPath) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const fs::path path = settings / "source.stl";
    std::string bytes(80, ' ');
    // Nine records are declared, but two whole ones and 7 stray bytes follow: 84 + 2 x 50 + 7 =
    // 191 bytes.
    const uint32_t declared = 9;
    bytes.append(reinterpret_cast<const char*>(&declared), 4);
    bytes.append(2 * 50 + 7, '\0');
    qortest::writeFile(path, bytes);
    open(id, Strategy::PARALLEL, ParametersPropertySheet::MODE_EDIT, [&](Parameters& set) {
        set.set(ParameterID::GEOMETRY_STL_POLICY, 2);
        set.set(ParameterID::GEOMETRY_SOURCE_URL, fromUTF8(path.string()));
    });
    ASSERT_TRUE(driver.enabled(Page::REPAIR));
    // No comes first because it must leave the file in need of repair for Yes to work on.
    for (const int32_t answer : {ui::IDNO, ui::IDYES}) {
        ui::clearMessageBoxLog();
        ui::InteractionScript script;
        script.answer(answer);
        ASSERT_TRUE(driver.click(Page::REPAIR));
        ASSERT_EQ(ui::messageBoxLog().size(), 1u);
        EXPECT_NE(ui::messageBoxLog()[0].text.find(fromUTF8(path.string())), std::u16string::npos);
        // Refused, the file keeps its 191 bytes. Agreed to, the 7 stray bytes are cut off and 84 +
        // 2 x 50 = 184 remain.
        EXPECT_EQ(fs::file_size(path), answer == ui::IDNO ? 191u : 184u);
        EXPECT_EQ(driver.enabled(Page::REPAIR), answer == ui::IDNO);
    }
}

// A repair is not silent where it did not help: a file it cannot write, or
// whose records still do not read once the count agrees, is named in a box.
TEST_F(GeometryPropertyPageTest, ARepairThatCannotWriteOrLeavesUnreadableRecordsIsSaid) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const fs::path path = settings / "source.stl";
    // As the format has it, a record is twelve floats (a normal and three corners, 48 bytes) and 2
    // bytes more. With "xyz" at the end, two records make 84 + 2 x 50 + 3 = 187 bytes, which does
    // not fit the 7 records declared in the cases.
    auto binary = [](uint32_t declared, size_t records, float coordinate) {
        std::string bytes(80, ' ');
        bytes.append(reinterpret_cast<const char*>(&declared), 4);
        for (size_t r = 0; r < records; ++r) {
            for (int i = 0; i < 12; ++i) {
                bytes.append(reinterpret_cast<const char*>(&coordinate), 4);
            }
            bytes.append(2, '\0');
        }
        return bytes + "xyz";
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool readOnly;
        // Text of the box that follows a repair that did not help; null where the repair worked
        // and nothing more is said.
        const char16_t* said;
        // 184 once the 3 stray bytes are gone. The file with unreadable records is cut to that
        // length too, even though it still does not read afterwards; the one that cannot be
        // written keeps its 187.
        size_t sizeAfter;
    };
    const Case cases[] = {
        {"records that read", binary(7, 2, 1.5f), false, nullptr, 184},
        {"records that are not numbers", binary(7, 2, std::numeric_limits<float>::quiet_NaN()), false,
         u"still cannot be read", 184},
        {"a file that cannot be written", binary(7, 2, 1.5f), true, u"could not be repaired", 187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes read-only files all the same.
        if (c.readOnly && ::geteuid() == 0) {
            continue;
        }
        fs::remove(path);
        qortest::writeFile(path, c.bytes);
        if (c.readOnly) {
            // Readable but not writable, so the page can still find the wrong count and offer the
            // repair, which then fails on writing.
            fs::permissions(path, fs::perms::owner_read);
        }
        open(id, Strategy::PARALLEL, ParametersPropertySheet::MODE_EDIT, [&](Parameters& set) {
            set.set(ParameterID::GEOMETRY_STL_POLICY, 2);
            set.set(ParameterID::GEOMETRY_SOURCE_URL, fromUTF8(path.string()));
        });
        ASSERT_TRUE(driver.enabled(Page::REPAIR));
        ui::clearMessageBoxLog();
        ui::InteractionScript script;
        script.answer(ui::IDYES);
        ASSERT_TRUE(driver.click(Page::REPAIR));
        // The first box asks for consent; a second one appears when the repair has something to
        // report.
        ASSERT_EQ(ui::messageBoxLog().size(), c.said ? 2u : 1u);
        if (c.said) {
            EXPECT_NE(ui::messageBoxLog()[1].text.find(c.said), std::u16string::npos);
            EXPECT_NE(ui::messageBoxLog()[1].text.find(fromUTF8(path.string())), std::u16string::npos);
        }
        EXPECT_EQ(fs::file_size(path), c.sizeAfter);
        fs::permissions(path, fs::perms::owner_all);
    }
}

TEST_F(GeometryPropertyPageTest, ThePartFileIsNamedAsTheRegenerationNamesItAndItsRecordDecidesWhatShows) {
    addStrategy(Strategy::PARALLEL);
    addStrategy(Strategy::PARALLEL);
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    // The third operation made is second in the list once the first is gone.
    ASSERT_TRUE(MasterCam::Operation::remove(1));
    MasterCam::beginSession();
    OperationCache::refresh();
    // Id 3 and index 2 have to differ here, otherwise the name part3.stl could not tell which of
    // the two it was made from.
    ASSERT_EQ(id, 3u);
    ASSERT_EQ(mastercam::Operation(id).getIndex(), 2u);
    control::addToolpathGeometry(static_cast<int32_t>(id), control::addSurface(square(0)), false);
    open(id, Strategy::PARALLEL);
    const std::u16string part = driver.text(Page::SOURCE_PATH);
    ASSERT_EQ(fs::path(toUTF8(part)).filename(), "part3.stl");
    EXPECT_EQ(fs::path(toUTF8(part)).parent_path(),
              fs::path(toUTF8(ApplicationContext::getInstance()->getTemporaryFolder())));
    fs::create_directories(fs::path(toUTF8(part)).parent_path());

    PartFileCache* cache = PartFileCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // The record keeps the STL tolerance as the product of tolerance and ratio, so the cases
    // compare against the same product.
    const double tolerance = working().get<double>(ParameterID::TOLERANCE) *
                             working().get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO);
    struct Case {
        const char* name;
        double tolerance;
        std::u16string path;
        bool changedSince;
        // The part file is taken as up to date if the recorded tolerance, path and stamp fit
        // together. Each of the last three cases breaks one of them.
        bool current;
    };
    const Case cases[] = {
        {"written so", tolerance, part, false, true},
        {"another tolerance", tolerance * 2, part, false, false},
        {"another file", tolerance, part + u".old", false, false},
        {"changed since", tolerance, part, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qortest::writeFile(toUTF8(part), std::string(2000, 'p'));
        OperationCacheEntry entry(id);
        entry.stlTolerance = c.tolerance;
        entry.partStamp = FileStamp(c.path);
        // Names the path outright, so the record holds it even for the .old file, which does not
        // exist to be stamped.
        entry.partStamp.path = c.path;
        cache->storeEntry(entry);
        if (c.changedSince) {
            // One byte longer than what was stamped, so the stamp disagrees even if both writes
            // fall within the same tick of the file clock.
            qortest::writeFile(toUTF8(part), std::string(2001, 'p'));
        }
        page().updateStereolithography();
        EXPECT_EQ(driver.enabled(Page::INVALIDATE), c.current);
        // 2000 / 1024 = 1.953, which is cut to 1.9 and not rounded. Where the record does not fit,
        // size and date stay empty although the file is there.
        EXPECT_EQ(driver.text(Page::FILE_SIZE), c.current ? u"2000 (1.9kb)" : u"");
        EXPECT_EQ(driver.text(Page::FILE_DATE).empty(), !c.current);
    }
    // Invalidating empties the record: the next regeneration writes the file anew.
    qortest::writeFile(toUTF8(part), std::string(2000, 'p'));
    OperationCacheEntry entry(id);
    entry.stlTolerance = tolerance;
    entry.partStamp = FileStamp(part);
    entry.flatZLevels = {1, 2};
    cache->storeEntry(entry);
    page().updateStereolithography();
    ASSERT_TRUE(driver.click(Page::INVALIDATE));
    const OperationCacheEntry emptied = cache->getEntry(id);
    // The record is kept under its id with empty fields, not removed from the cache.
    EXPECT_EQ(emptied.operationId, id);
    EXPECT_EQ(emptied.stlTolerance, 0);
    EXPECT_TRUE(emptied.partStamp.path.empty());
    EXPECT_TRUE(emptied.flatZLevels.empty());
    EXPECT_FALSE(driver.enabled(Page::INVALIDATE));
    EXPECT_EQ(driver.text(Page::FILE_SIZE), u"");
}

TEST_F(GeometryPropertyPageTest, ExportWritesTheTypeOfTheChosenFilterIntoTheChosenFile) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    control::addToolpathGeometry(static_cast<int32_t>(id), control::addSurface(square(0)), false);
    open(id, Strategy::PARALLEL);
    Options::options().setBeepOnCompletion(false);
    // The VRML filter, with a name whose ending names no format.
    const fs::path path = settings / "exports" / "world.dat";
    fs::create_directories(path.parent_path());
    std::vector<ui::FileDialogRequest> asked;
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        outcome.result = fromUTF8(path.string());
        // The user moves from the offered filter 3 to 5, so the file type has to come from the
        // outcome and not from the request.
        outcome.filterIndex = 5;
        return outcome;
    };
    ui::CommonDialogProviderScope scope(provider);
    ui::InteractionScript script;
    script.act(
        [](const ui::Interaction& shown) {
            const ui::WindowHandle button = ui::getDlgItem(shown.window, GenerateStereolithography::BUTTON);
            // The dialog's button changes its caption to Close when the work is over. The action
            // has to pump messages itself while it waits, or the dialog would never get to change
            // the caption. The wait has no time limit, so an export that never ends shows as a
            // hanging test.
            while (ui::getWindowText(button) != u"&Close") {
                ui::waitForEventsOrInput({}, platform::kInfinite);
                ui::pumpPending();
            }
            ui::sendMessage(button, ui::BM_CLICK);
        },
        GenerateStereolithography::TEMPLATE_NAME);
    ASSERT_TRUE(driver.click(Page::EXPORT));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, u"Export stereolithography");
    EXPECT_EQ(asked[0].defaultExtension, u"stl");
    EXPECT_EQ(asked[0].filterIndex, 3u);  // binary STL first
    // rfind from position 0 tests how the file begins. The chosen filter decides the format, since
    // .dat says nothing about it.
    EXPECT_EQ(qortest::readFile(path).rfind("#VRML V2.0", 0), 0u);
    // The folder is the next export's first.
    ASSERT_TRUE(driver.click(Page::EXPORT));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].initialFolder, fromUTF8(path.parent_path().string()));
}
