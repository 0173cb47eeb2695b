// The chain tree builder over the host's traversal of an operation's chains:
// the items, their images and data, and the start and end points in the
// direction the chain runs.

#include "qor/ui/pages/common/BuildTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/SurfaceControl.h"

namespace control = mastercam::control;
namespace ui = platform::ui;
using mastercam::DB_LIST_ENT;

namespace {

// Builds a real tree control from the chains of one host operation and turns it into text lines
// for comparison. The members are public because the seed functions in the case table reach them
// through a BuildTreeTest reference, which C++ does not allow for protected members even inside a
// derived test class.
class BuildTreeTest : public ::testing::Test {
public:
    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        startHost();
        // SetUp runs for each test, but the static registers the window class only once per
        // process.
        static const bool registered = ui::registerClass(u"BuildTreeTestParent", ui::defWindowProcedure);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(parent.CreateEx(0, u"BuildTreeTestParent", u"", ui::WS_OVERLAPPEDWINDOW, {0, 0, 400, 400},
                                    nullptr, 0));
        ASSERT_TRUE(tree.Create(ui::WS_VISIBLE, {0, 0, 300, 300}, &parent, 1));
    }
    void TearDown() override { endHost(); }

    // Also called for each case of the table test, so opId names the operation added last.
    void startHost() {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        opId = control::addOperation(record);
        MasterCam::beginSession();
    }
    void endHost() {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // The tree as lines "text [image data]", two spaces deeper per level.
    void dump(ui::TreeItemHandle item, int depth, std::vector<std::string>& lines) {
        // Siblings are walked by the loop and children by recursion, so a parent's line comes
        // directly before its children's. A null handle, as from an empty tree, adds no lines.
        for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
            // The -1 start values would show up in the line if the image were not filled in.
            int32_t image = -1;
            int32_t selected = -1;
            tree.GetItemImage(item, image, selected);
            // A chain's root item has empty text, so its line is just " [0 1]": image 0, data 1. A
            // line entity one level down reads "  Line [2 4]".
            lines.push_back(std::string(2 * depth, ' ') + toUTF8(tree.GetItemText(item)) + " [" +
                            std::to_string(image) + " " + std::to_string(tree.GetItemData(item)) + "]");
            EXPECT_EQ(image, selected);
            dump(tree.GetChildItem(item), depth + 1, lines);
        }
    }
    // Adds to whatever the tree already holds, so a caller that builds more than once has to empty
    // it first.
    std::vector<std::string> build() {
        BuildTree builder(&tree);
        EXPECT_TRUE(mastercam::ChainManager(static_cast<uint32_t>(opId)).traverse(&builder));
        // Moved out because the builder, which owns the list, is gone when this function returns.
        chainItems = std::move(builder.getChainItems());
        std::vector<std::string> lines;
        dump(tree.GetRootItem(), 0, lines);
        return lines;
    }

    DB_LIST_ENT* line(double x0, double y0, double x1, double y1) {
        return control::addLine({x0, y0, 0}, {x1, y1, 0});
    }
    // A zeroed record with only its id set is enough here, since the builder is expected to make
    // no item for a solid.
    DB_LIST_ENT* solid() {
        mastercam::ent record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.id = mastercam::SOLID_ID;
        return control::addEntity(record);
    }
    // Stands for an entity the builder does not support: it gets a placeholder item with image 0
    // and data 0, and no end points.
    DB_LIST_ENT* surface() { return control::addSurface({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}); }

    // Declared first and so destroyed last, after the tree and its parent window.
    control::HostScope host;
    int32_t opId = 0;
    ui::CWnd parent;
    ui::CTreeCtrl tree;
    // Replaced by each build(); holds one entry per root item, in the same order.
    std::vector<ChainTreeItem> chainItems;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(BuildTreeTest, ItemsImagesDataAndEndPointsInChainDirection) {
    struct Case {
        const char* name;
        std::function<void(BuildTreeTest&)> seed;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"no chains", [](BuildTreeTest&) {}, {}},
        {"one line",
         [](BuildTreeTest& t) {
             control::addChain(t.opId, control::makeChain({{t.line(1, 2, 10, 2)}}, false, u"A"));
         },
         {" [0 1]", "  Line [2 4]", "    Start (1, 2, 0) [6 0]", "    End (10, 2, 0) [6 0]"}},
        {"a reversed line and a reversed arc start where the chain enters them",
         [](BuildTreeTest& t) {
             // The arc runs from (2, 1) to (1, 2) around (1, 1). Chained in reverse, it must start
             // at (1, 2) and end at (2, 1).
             DB_LIST_ENT* arc = control::addArc({1, 1, 0}, 1, 0, M_PI / 2);
             // The reversed line ends at (2, 1) while the arc after it starts at (1, 2). End
             // points come from each entity by itself, so the chain need not be contiguous.
             control::addChain(t.opId, control::makeChain({{t.line(2, 1, 5, 1), true}, {arc, true}}, false));
         },
         {" [0 1]", "  Line [2 4]", "    Start (5, 1, 0) [6 0]", "    End (2, 1, 0) [6 0]", "  Arc [3 5]",
          "    Start (1, 2, 0) [6 0]", "    End (2, 1, 0) [6 0]"}},
        {"a point chain",
         [](BuildTreeTest& t) {
             control::ChainSpec points;
             // The flag changes the root from image 0, data 1 to image 1, data 2. Each point
             // carries its coordinates in its own text and has no Start or End children.
             points.point = true;
             points.parts.push_back({{{control::addPoint({2.5, -1, 3})}}, false});
             points.parts.push_back({{{control::addPoint({4, 0.25, 3})}}, false});
             control::addChain(t.opId, points);
         },
         {" [1 2]", "  Point (2.5, -1, 3) [1 3]", "  Point (4, 0.25, 3) [1 3]"}},
        {"two chains are two roots in order",
         [](BuildTreeTest& t) {
             control::addChain(t.opId, control::makeChain({{t.line(0, 0, 1, 0)}}, false));
             control::addChain(t.opId, control::makeChain({{t.line(0, 0, 2, 0)}}, false));
         },
         {" [0 1]", "  Line [2 4]", "    Start (0, 0, 0) [6 0]", "    End (1, 0, 0) [6 0]", " [0 1]",
          "  Line [2 4]", "    Start (0, 0, 0) [6 0]", "    End (2, 0, 0) [6 0]"}},
        {"an unsupported entity between two lines, and a solid that adds nothing",
         [](BuildTreeTest& t) {
             // Four entities give three items: the surface keeps its place between the lines,
             // while the solid leaves no gap or placeholder.
             control::addChain(
                 t.opId,
                 control::makeChain({{t.line(0, 0, 1, 0)}, {t.surface()}, {t.solid()}, {t.line(1, 0, 1, 1)}},
                                    false));
         },
         {" [0 1]", "  Line [2 4]", "    Start (0, 0, 0) [6 0]", "    End (1, 0, 0) [6 0]",
          "  Unsupported entity [0 0]", "  Line [2 4]", "    Start (1, 0, 0) [6 0]",
          "    End (1, 1, 0) [6 0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives until the end of the loop body, so endHost() below still runs inside this case's
        // scope.
        control::HostScope fresh;
        // Without this, the roots of earlier cases would appear in the dump and break the count
        // against chainItems.
        tree.DeleteAllItems();
        startHost();
        c.seed(*this);
        EXPECT_EQ(build(), c.expected);
        // One entry per chain, naming the root items in order.
        std::vector<ui::TreeItemHandle> roots;
        for (ui::TreeItemHandle item = tree.GetRootItem(); item != nullptr;
             item = tree.GetNextSiblingItem(item)) {
            roots.push_back(item);
        }
        // Must be fatal: the loop below indexes chainItems by the number of roots.
        ASSERT_EQ(chainItems.size(), roots.size());
        for (size_t i = 0; i < roots.size(); ++i) {
            EXPECT_EQ(chainItems[i].item, roots[i]);
        }
        endHost();
    }
}

// The constructor accepts a null tree; the exception comes only when a chain is delivered.
// Building outside EXPECT_THROW pins that down, and a default Chain is enough to trigger it.
TEST_F(BuildTreeTest, WithoutATreeTheFirstCallbackThrows) {
    BuildTree builder(nullptr);
    EXPECT_THROW(builder.onChain(mastercam::ChainManager::Chain()), NullPointerException);
}
