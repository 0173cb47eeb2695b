#pragma once
// Fills a tree control with the chains of an operation while the host's chain
// traversal walks them: one item per chain, one child per entity in chain
// order, and below each curve entity its start and end point with their
// coordinates in the direction the chain runs. Afterwards its creator takes
// the (tree item, chain) pairs collected, to name, select and type the chains.
// The traversal is never stopped: every callback answers true.
//
// Interface thread only. A builder lives for one traversal.

#include <cstdint>
#include <vector>

#include "qor/mastercam/ChainManager.h"

namespace platform::ui {
class CTreeCtrl;
using TreeItemHandle = struct TreeItemTag*;
}  // namespace platform::ui

// The data of each item, as the geometry page reads it back.
enum class ChainTreeItemKind : uintptr_t {
    UNSUPPORTED = 0,
    CHAIN = 1,
    POINT_CHAIN = 2,
    POINT = 3,
    LINE = 4,
    ARC = 5,
    SPLINE = 6,
    NURBS = 7,
    // Added by the geometry page: the silhouette used as the outer boundary.
    SILHOUETTE = 8,
};

// Image indices into the tree's image list, the same when selected.
enum class ChainTreeImage : int32_t {
    CHAIN = 0,
    POINT = 1,  // point chains and points
    LINE = 2,
    ARC = 3,
    SPLINE = 4,
    NURBS = 5,
    END_POINT = 6,  // start and end
};

struct ChainTreeItem {
    platform::ui::TreeItemHandle item = nullptr;
    mastercam::ChainManager::Chain chain;
};

class BuildTree final : public mastercam::ChainManager::ChainManagerListener {
public:
    // Fills `tree`, which it does not own; a null tree makes the first
    // callback throw NullPointerException.
    explicit BuildTree(platform::ui::CTreeCtrl* tree) : tree_(tree) {}

    bool onChain(const mastercam::ChainManager::Chain& chain) override;
    bool onChainEnd() override;
    bool onPoint(const Vector3D& position, mastercam::Entity& entity) override;
    bool onLine(const Vector3D& start, const Vector3D& end, mastercam::Entity& entity) override;
    bool onEntityReserved(const Vector3D& first, const Vector3D& second) override;
    bool onArc(const Vector3D& center, const Vector3D& start, const Vector3D& end, double sweep,
               mastercam::Entity& entity) override;
    bool onSpline(const Vector3D& start, const Vector3D& end, mastercam::Entity& entity) override;
    bool onNurbs(const Vector3D& start, const Vector3D& end, mastercam::Entity& entity) override;
    bool onOther(mastercam::Entity& entity) override;

    // One entry per chain in traversal order; the caller may move them out.
    std::vector<ChainTreeItem>& getChainItems() { return chainItems_; }
    // The last chain reported.
    const mastercam::ChainManager::Chain& getCurrentChain() const { return currentChain_; }

private:
    platform::ui::CTreeCtrl& tree() const;
    platform::ui::TreeItemHandle append(const std::u16string& text, ChainTreeImage image,
                                        platform::ui::TreeItemHandle parent);
    // An entity item with its start and end below it.
    void appendCurve(ChainTreeItemKind kind, ChainTreeImage image, const std::u16string& word,
                     const Vector3D& start, const Vector3D& end);

    platform::ui::CTreeCtrl* tree_;
    platform::ui::TreeItemHandle parentItem_ = nullptr;
    std::vector<ChainTreeItem> chainItems_;
    mastercam::ChainManager::Chain currentChain_;
};
