/*
 * Turns a walk over chains and their entities into items of a tree control. Each callback adds its
 * item below parentItem_, which onChain moves down to the new chain and onChainEnd moves back up,
 * so the two calls must come in matching pairs. Items for chains and entities carry a
 * ChainTreeItemKind as item data, and chainItems_ links each chain item to its chain. Every
 * callback returns true, and the tree control must be set before the first item is added.
 */
#include "qor/ui/pages/common/BuildTree.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/controls/TreeView.h"

namespace ui = platform::ui;

namespace {

const Message TREE_LINE = "Line";
const Message TREE_ARC = "Arc";
const Message TREE_SPLINE = "Spline";
const Message TREE_NURBS = "Nurbs";
const Message TREE_POINT = "Point";
const Message TREE_START = "Start";
const Message TREE_END = "End";
const Message TREE_UNSUPPORTED = "Unsupported entity";
// Joined to the word after translation, so the order and punctuation of the coordinates are the
// same in every language.
constexpr char16_t COORDINATES[] = u" (%1, %2, %3)";

// The translated word and the coordinates; the word is part of the template,
// so a per-cent sequence in a translation is substituted too.
std::u16string pointText(const Message& word, const Vector3D& point) {
    return format(getMessageText(word) + COORDINATES, point.x, point.y, point.z);
}

}  // namespace

ui::CTreeCtrl& BuildTree::tree() const {
    if (tree_ == nullptr) {
        throw NullPointerException();
    }
    return *tree_;
}

// The enum value is used directly as the image index, for both the normal and the selected state,
// so ChainTreeImage must follow the order of the image list. A null parent means the top level,
// and TVI_LAST keeps items in the order of the calls.
ui::TreeItemHandle BuildTree::append(const std::u16string& text, ChainTreeImage image,
                                     ui::TreeItemHandle parent) {
    const auto index = static_cast<int32_t>(image);
    return tree().InsertItem(text, index, index, parent != nullptr ? parent : ui::TVI_ROOT, ui::TVI_LAST);
}

// The chain item starts with an empty text. It is appended under the old parentItem_ before that
// is replaced, so a chain begun inside another becomes its child.
bool BuildTree::onChain(const mastercam::ChainManager::Chain& chain) {
    currentChain_ = chain;
    const ui::TreeItemHandle item =
        append(u"", chain.point ? ChainTreeImage::POINT : ChainTreeImage::CHAIN, parentItem_);
    parentItem_ = item;
    tree().SetItemData(item, static_cast<uintptr_t>(chain.point ? ChainTreeItemKind::POINT_CHAIN
                                                                : ChainTreeItemKind::CHAIN));
    chainItems_.push_back({item, chain});
    return true;
}

// At a top-level chain the control reports no parent, and the resulting null makes append place
// the next chain at the root.
bool BuildTree::onChainEnd() {
    parentItem_ = tree().GetParentItem(parentItem_);
    return true;
}

bool BuildTree::onPoint(const Vector3D& position, mastercam::Entity&) {
    const ui::TreeItemHandle item =
        append(pointText(TREE_POINT, position), ChainTreeImage::POINT, parentItem_);
    tree().SetItemData(item, static_cast<uintptr_t>(ChainTreeItemKind::POINT));
    return true;
}

// Adds the curve with its start and end as two children. These get no kind of their own, and
// parentItem_ stays as it is, so the next entity becomes a sibling of the curve.
void BuildTree::appendCurve(ChainTreeItemKind kind, ChainTreeImage image, const std::u16string& word,
                            const Vector3D& start, const Vector3D& end) {
    const ui::TreeItemHandle item = append(word, image, parentItem_);
    tree().SetItemData(item, static_cast<uintptr_t>(kind));
    append(pointText(TREE_START, start), ChainTreeImage::END_POINT, item);
    append(pointText(TREE_END, end), ChainTreeImage::END_POINT, item);
}

bool BuildTree::onLine(const Vector3D& start, const Vector3D& end, mastercam::Entity&) {
    appendCurve(ChainTreeItemKind::LINE, ChainTreeImage::LINE, getMessageText(TREE_LINE), start, end);
    return true;
}

// Adds nothing to the tree.
bool BuildTree::onEntityReserved(const Vector3D&, const Vector3D&) { return true; }

// The first point and the number are ignored; an arc whose start and end coincide still gets both
// children.
bool BuildTree::onArc(const Vector3D&, const Vector3D& start, const Vector3D& end, double,
                      mastercam::Entity&) {
    appendCurve(ChainTreeItemKind::ARC, ChainTreeImage::ARC, getMessageText(TREE_ARC), start, end);
    return true;
}

bool BuildTree::onSpline(const Vector3D& start, const Vector3D& end, mastercam::Entity&) {
    appendCurve(ChainTreeItemKind::SPLINE, ChainTreeImage::SPLINE, getMessageText(TREE_SPLINE), start, end);
    return true;
}

bool BuildTree::onNurbs(const Vector3D& start, const Vector3D& end, mastercam::Entity&) {
    appendCurve(ChainTreeItemKind::NURBS, ChainTreeImage::NURBS, getMessageText(TREE_NURBS), start, end);
    return true;
}

bool BuildTree::onOther(mastercam::Entity&) {
    // The text alone: the tree shows its default image.
    const ui::TreeItemHandle item = tree().InsertItem(
        getMessageText(TREE_UNSUPPORTED), parentItem_ != nullptr ? parentItem_ : ui::TVI_ROOT, ui::TVI_LAST);
    tree().SetItemData(item, static_cast<uintptr_t>(ChainTreeItemKind::UNSUPPORTED));
    return true;
}
