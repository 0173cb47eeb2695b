// The geometry page's tree of boundaries and points: rebuilt from the host
// operation's chains, labelled with names, types and closure, untyped chains
// given their default type, and the commands that add, remove, retype and
// rename chains. Chains, types and names change in the host at once.

#include <algorithm>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Boundary.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/pages/common/ChainTypes.h"
#include "qor/ui/pages/common/GeometryPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

// Shows the operation's chains as tree nodes and turns edits of those nodes into changes in the
// host. insertChains is the full rebuild: it empties the tree, refills chainItems_, adds the
// silhouette node, assigns default types and then writes the labels. The handlers find a node's
// chain by looking its handle up in chainItems_, so handles and entry pointers obtained before a
// rebuild must not be used after it. Adding or removing chains ends in a rebuild, while retyping
// and renaming just rewrite labels. Several handlers also set boundariesModified when they have
// changed the host's chains.
bool isChainKind(uintptr_t kind) {
    return kind == static_cast<uintptr_t>(ChainTreeItemKind::CHAIN) ||
           kind == static_cast<uintptr_t>(ChainTreeItemKind::POINT_CHAIN) ||
           kind == static_cast<uintptr_t>(ChainTreeItemKind::SILHOUETTE);
}

// The silhouette is a parameter rather than a host chain. insertChains adds its node by hand
// without a chainItems_ entry, so code that works through chainItems_ passes it over and the
// handlers test for this kind separately.
constexpr uintptr_t SILHOUETTE_KIND = static_cast<uintptr_t>(ChainTreeItemKind::SILHOUETTE);

}  // namespace

// A null handle gives UNSUPPORTED instead of asking the tree, so callers can pass the caret or the
// first selected item without testing it first.
uintptr_t GeometryPropertyPage::itemKind(ui::TreeItemHandle item) const {
    return item != nullptr ? tree_.GetItemData(item) : static_cast<uintptr_t>(ChainTreeItemKind::UNSUPPORTED);
}

// The result points into chainItems_ and is valid until insertChains replaces that vector. Null
// means the node has no chain of its own, as with the silhouette.
const ChainTreeItem* GeometryPropertyPage::findChainItem(ui::TreeItemHandle item) const {
    for (const ChainTreeItem& entry : chainItems_) {
        if (entry.item == item) {
            return &entry;
        }
    }
    return nullptr;
}

// Sets both controls for a caret that was not reached through a selection notification, as after a
// rebuild. onTreeSelChanged applies the finer rule for the type list.
void GeometryPropertyPage::enableRemoveAndType(ui::TreeItemHandle caret) {
    const bool r = isReadOnly();
    enableItem(REMOVE_BOUNDARIES, !r && caret != nullptr && isChainKind(itemKind(caret)));
    enableItem(CHAIN_TYPE, !r && caret != nullptr);
}

void GeometryPropertyPage::insertChains() {
    const bool r = isReadOnly();
    const Strategy::Type s = strategy();
    // From here the old item handles are dead, including those still held in chainItems_ until the
    // builder's list replaces them below.
    tree_.DeleteAllItems();
    if (hasSheet()) {
        BuildTree builder(&tree_);
        mastercam::ChainManager(operationId()).traverse(&builder);
        chainItems_ = std::move(builder.getChainItems());
    }
    // The silhouette node follows the parameter and goes in after the builder's nodes, at the end
    // of the root level. There can be one at most, so its add button is disabled while it exists.
    if (getParameterMap().get<bool>(ParameterID::BOUNDARIES_SILHOUETTE)) {
        const ui::TreeItemHandle item =
            tree_.InsertItem(chaintypes::silhouetteText(), static_cast<int32_t>(ChainTreeImage::CHAIN),
                             static_cast<int32_t>(ChainTreeImage::CHAIN), ui::TVI_ROOT, ui::TVI_LAST);
        tree_.SetItemData(item, SILHOUETTE_KIND);
        enableItem(ADD_SILHOUETTE, false);
    } else {
        enableItem(ADD_SILHOUETTE, !r);
    }
    // Untyped chains get their strategy's type; the host is asked again for
    // the type before each, so swarf's guides alternate from what was written.
    for (size_t i = 0; i < chainItems_.size(); ++i) {
        const mastercam::ChainManager::Chain& chain = chainItems_[i].chain;
        if (chain.getType() != chaintypes::INVALID) {
            continue;
        }
        // The first chain has no predecessor and passes 0 here. For later chains the type of the
        // one before is handed on, because a default may depend on it.
        const int32_t previous = i > 0 ? chainItems_[i - 1].chain.getType() : 0;
        mastercam::ChainManager::setType(chain.header,
                                         chaintypes::defaultChainType(s, chain.point, i == 0, previous));
    }
    enableRemoveAndType(tree_.getCaretItem());
    // The labels show the chain types, so they are written after the defaults have been assigned.
    updateTreeLabels();
}

// Rewrites texts in place without touching the nodes, so selection and handles survive. No handle
// is kept for the silhouette node, which is why it is searched for among the root's siblings,
// while chains use the handles in chainItems_.
void GeometryPropertyPage::updateTreeLabels() {
    const Strategy::Type s = strategy();
    const ParameterContainer& set = getParameterMap();
    for (ui::TreeItemHandle item = tree_.GetRootItem(); item != nullptr;
         item = tree_.GetNextSiblingItem(item)) {
        if (itemKind(item) == SILHOUETTE_KIND && set.get<bool>(ParameterID::BOUNDARIES_SILHOUETTE)) {
            tree_.SetItemText(item,
                              chaintypes::silhouetteLabel(set.getInteger(ParameterID::SILHOUETTE_TYPE)));
        }
    }
    for (const ChainTreeItem& entry : chainItems_) {
        const mastercam::ChainManager::Chain& chain = entry.chain;
        tree_.SetItemText(entry.item,
                          chaintypes::chainLabel(chain.name, chain.point, chain.closed, chain.getType(), s));
    }
}

void GeometryPropertyPage::onTreeSelChanged(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    const bool r = isReadOnly();
    const Strategy::Type s = strategy();
    const ui::TreeItemHandle caret = tree_.getCaretItem();
    const uintptr_t kind = itemKind(caret);
    enableItem(REMOVE_BOUNDARIES, !r && caret != nullptr && isChainKind(kind));
    // The items must be replaced before the value is looked up, since the lists differ by strategy
    // and kind of chain. A value the new list lacks leaves the box blank instead of showing a
    // wrong type.
    const auto show = [this](const chaintypes::TypeItems& items, int32_t value) {
        chainType_.setItems(items);
        if (chainType_.indexOfValue(value) >= 0) {
            chainType_.selectValue(value);
        } else {
            chainType_.SetCurSel(-1);
        }
    };
    // The silhouette's type comes from the parameter and is translated to a list value. A chain's
    // type is read from the host further down, so this branch returns early.
    if (kind == SILHOUETTE_KIND) {
        show(chaintypes::silhouetteTypeItems(s),
             chaintypes::listValueOfSilhouetteType(
                 getParameterMap().getInteger(ParameterID::SILHOUETTE_TYPE)));
        enableItem(CHAIN_TYPE, !r && caret != nullptr);
        return;
    }
    if (const ChainTreeItem* entry = findChainItem(caret)) {
        show(chaintypes::chainTypeItems(s, entry->chain.point),
             mastercam::ChainManager::getTreeType(entry->chain.header));
    }
    // Top and bottom guides keep their type.
    const int32_t selected = chainType_.GetCurSel() >= 0 ? chainType_.getSelectedValue() : -1;
    enableItem(CHAIN_TYPE, !r && caret != nullptr && selected != chaintypes::TOP_GUIDE &&
                               selected != chaintypes::BOTTOM_GUIDE);
}

void GeometryPropertyPage::onSelChangeChainType() {
    const int32_t value = chainType_.getSelectedValue();
    if (isReadOnly()) {
        return;
    }
    // The first selected node decides whether the command applies at all. The type is then given
    // to each selected node that has a chain.
    const ui::TreeItemHandle first = tree_.getFirstSelectedItem();
    const uintptr_t kind = itemKind(first);
    if (first == nullptr || !isChainKind(kind)) {
        return;
    }
    if (kind == SILHOUETTE_KIND) {
        // The list value is converted back to the parameter's own numbering, the reverse of what
        // onTreeSelChanged does to display it.
        getParameterMap().set(ParameterID::SILHOUETTE_TYPE, chaintypes::silhouetteTypeOfListValue(value));
    }
    ui::TreeItemHandle item = first;
    // The selection count bounds the walk and a null handle ends it early. A selected silhouette
    // matches no entry, so it causes no host call here.
    for (uint32_t i = tree_.getSelectedCount(); i > 0 && item != nullptr;
         --i, item = tree_.getNextSelectedItem(item)) {
        for (const ChainTreeItem& entry : chainItems_) {
            if (entry.item == item) {
                mastercam::ChainManager::setType(entry.chain.header, value);
                boundariesModified = true;
            }
        }
    }
    updateTreeLabels();
}

void GeometryPropertyPage::onTreeBeginLabelEdit(ui::NotifyHeader* header, ui::LResult* result) {
    const auto* info = reinterpret_cast<const ui::NotifyTreeDisplayInfo*>(header);
    const ui::TreeItemHandle item = info->item.item;
    const ChainTreeItem* entry = findChainItem(item);
    // A result of 1 cancels the edit. The silhouette passes the kind test but has no entry, so it
    // cannot be renamed either.
    if (isReadOnly() || !isChainKind(itemKind(item)) || entry == nullptr) {
        *result = 1;
        return;
    }
    if (ui::CWnd* edit = tree_.GetEditControl()) {
        // The node's label holds more than the name, such as the type. Editing starts from the
        // bare name so that the additions do not end up in it, and the length is capped at what
        // the host accepts.
        edit->SetWindowText(entry->chain.name);
        edit->SendMessage(ui::EM_LIMITTEXT,
                          static_cast<ui::WParam>(mastercam::ChainManager::getMaximumNameLength()), 0);
    }
    *result = 0;
}

void GeometryPropertyPage::onTreeEndLabelEdit(ui::NotifyHeader* header, ui::LResult* result) {
    const auto* info = reinterpret_cast<const ui::NotifyTreeDisplayInfo*>(header);
    const ui::TreeItemHandle item = info->item.item;
    // The label the tree shows is ours to set: the typed text is never taken as it is.
    *result = 0;
    // The entry is searched for here rather than through findChainItem because its cached name is
    // changed below, and that method returns a const pointer.
    const auto found = std::find_if(chainItems_.begin(), chainItems_.end(),
                                    [item](const ChainTreeItem& entry) { return entry.item == item; });
    // An escaped edit renames nothing.
    if (isReadOnly() || !isChainKind(itemKind(item)) || found == chainItems_.end() ||
        info->item.text == nullptr) {
        return;
    }
    const ui::CWnd* edit = tree_.GetEditControl();
    // The edit control is asked for the text first; the text in the notification is the fallback
    // when the control is gone.
    const std::u16string name = edit != nullptr ? edit->GetWindowText() : std::u16string(info->item.text);
    mastercam::ChainManager::Chain& chain = found->chain;
    // A name the host refuses leaves the old label.
    if (!mastercam::ChainManager::rename(chain.header, name)) {
        return;
    }
    // The cached name must follow the host's. Otherwise the next updateTreeLabels would bring back
    // the old name.
    chain.name = name;
    tree_.SetItemText(item, chaintypes::renamedChainLabel(name, chain.point, chain.closed, chain.getType(),
                                                          chain.entityCount, strategy()));
}

void GeometryPropertyPage::onTreeKeyDown(ui::NotifyHeader* header, ui::LResult* result) {
    const auto* info = reinterpret_cast<const ui::NotifyTreeKeyDown*>(header);
    if (isReadOnly()) {
        *result = 1;
        return;
    }
    const ui::TreeItemHandle caret = tree_.getCaretItem();
    switch (info->key) {
        case ui::VK_DELETE:
            // Delete acts on the caret's chain alone, unlike the remove button, which takes the
            // whole selection. The entry is not used after insertChains, which replaces the vector
            // it lies in.
            if (const ChainTreeItem* entry = findChainItem(caret)) {
                if (mastercam::Boundary::remove(operationId(), entry->chain.number)) {
                    boundariesModified = true;
                    insertChains();
                }
            }
            *result = 0;
            break;
        case ui::VK_F2:
            *result = caret != nullptr && tree_.editLabel(caret) != nullptr ? 0 : 1;
            break;
        default:
            // No search by the letters typed.
            *result = 1;
            break;
    }
}

void GeometryPropertyPage::onClickedAddSilhouette() {
    getParameterMap().set(ParameterID::BOUNDARIES_SILHOUETTE, true);
    insertChains();
}

void GeometryPropertyPage::onClickedAddBoundaries() { getSheet().selectFromGraphics(PICK_CHAINS, 0); }

void GeometryPropertyPage::onClickedRemoveBoundaries() {
    const uint32_t id = operationId();
    // The selected handles are gathered first and the tree is rebuilt once after the loop. A
    // rebuild inside the loop would invalidate the handles still waiting.
    std::vector<ui::TreeItemHandle> selected;
    for (ui::TreeItemHandle item = tree_.getFirstSelectedItem(); item != nullptr;
         item = tree_.getNextSelectedItem(item)) {
        selected.push_back(item);
    }
    for (ui::TreeItemHandle item : selected) {
        if (itemKind(item) == SILHOUETTE_KIND) {
            getParameterMap().set(ParameterID::BOUNDARIES_SILHOUETTE, false);
            boundariesModified = true;
            continue;
        }
        for (const ChainTreeItem& entry : chainItems_) {
            if (entry.item == item && mastercam::Boundary::remove(id, entry.chain.number)) {
                boundariesModified = true;
            }
        }
    }
    if (boundariesModified) {
        insertChains();
    }
}

void GeometryPropertyPage::onClickedRemoveAllBoundaries() {
    getParameterMap().set(ParameterID::BOUNDARIES_SILHOUETTE, false);
    mastercam::Boundary::removeChains(mastercam::Operation(operationId()));
    boundariesModified = true;
    insertChains();
}

void GeometryPropertyPage::onClickedManager() {
    if (isReadOnly()) {
        return;
    }
    ParametersPropertySheet& sheet = getSheet();
    // The host's chain manager works in the host's window while the sheet is away.
    MasterCam::enableMainWindow(true);
    sheet.ShowWindow(ui::SW_HIDE);
    // A copy is needed because insertChains replaces chainItems_ with what the manager left
    // behind. Comparing the two marks the boundaries as modified when chains were changed, not
    // merely because the manager was opened.
    const std::vector<ChainTreeItem> before = chainItems_;
    MasterCam::openChainManager(mastercam::Operation(operationId()));
    insertChains();
    if (chainsDiffer(before, chainItems_)) {
        boundariesModified = true;
    }
    MasterCam::enableMainWindow(false);
    // The page is made active while the sheet is still hidden, so the sheet comes back showing
    // this page.
    sheet.SetActivePage(this);
    sheet.ShowWindow(ui::SW_SHOWNORMAL);
}

void GeometryPropertyPage::onClickedSelectByEntities() {
    getSheet().selectFromGraphics(PICK_CHAIN_BY_ENTITY, 0);
    tree_.SetFocus();
}

// Entries are compared position by position, so order matters: chains 1, 2 against 2, 1 count as
// different. Headers are compared as pointers, not by content.
bool GeometryPropertyPage::chainsDiffer(const std::vector<ChainTreeItem>& a,
                                        const std::vector<ChainTreeItem>& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const mastercam::ChainManager::Chain& x = a[i].chain;
        const mastercam::ChainManager::Chain& y = b[i].chain;
        if (x.number != y.number || x.name != y.name || x.entityCount != y.entityCount ||
            x.header != y.header) {
            return true;
        }
    }
    return false;
}

// Looks for the chain whose header is the given link and scrolls its node into view. Without a
// match, a null item is selected instead of leaving some other chain highlighted.
void GeometryPropertyPage::selectChainByLinkEntity(mastercam::DB_LIST_ENT* link) {
    for (const ChainTreeItem& entry : chainItems_) {
        if (entry.chain.header == link) {
            tree_.selectSingle(entry.item);
            tree_.EnsureVisible(entry.item);
            return;
        }
    }
    tree_.selectSingle(nullptr);
}
