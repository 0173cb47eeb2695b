#pragma once
// The rest-material pages: where the material left by earlier machining
// comes from (none, an earlier operation, a stock model file or a roughing
// tool) and how it is adjusted. RestMaterialPropertyPage serves the roughing
// strategies, FinishingRestMaterialPropertyPage the finishing ones; they
// differ in a few texts, tooltips and the corner radius's pick target.
//
// The operations offered are the other operations of the part, in the
// host's order. A stored operation that is still in the part stays chosen.

#include <cstdint>
#include <string>
#include <vector>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/PictureWidget.h"
#include "mfcutil/widgets/TreeWidget.h"
#include "qor/ui/pages/engine/StrategyPage.h"

class RestMaterialPageBase : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.finishing-rest-material-page";
    static constexpr int32_t SOURCE = 1085;
    static constexpr int32_t OPERATION = 1086;
    static constexpr int32_t MODEL = 1196;
    static constexpr int32_t BROWSE_MODEL = 1056;
    static constexpr int32_t SOURCE_PICTURE = 1247;
    static constexpr int32_t TREE = 1323;

    bool OnInitDialog() override;
    void updateControls() override;
    void localize() override;
    // No operation is chosen as the rest material's source.
    bool isOperationSelectionEmpty() const override;

    // The operations that may be chosen: the part's others, in its order.
    // Built once, when the page is first shown; a stored operation no longer
    // in the part is then let go.
    void fillCandidateOperations();
    const std::vector<uint32_t>& getCandidateOperations() const { return candidates_; }
    // What the rules read: the number of candidates, whether the stored
    // operation is a stock model, and whether it comes before this one.
    size_t candidateCount() const { return candidates_.size(); }
    bool operationIsStock() const;
    bool operationComesBefore() const;
    // The tree's lines, each child indented by two spaces.
    std::vector<std::u16string> treeLines() const;
    // The source's picture last shown (0 for none).
    int32_t sourceBitmap() const { return bitmap_; }

protected:
    explicit RestMaterialPageBase(const PageSpec& spec);
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    // The finishing page also fills in the roughing tool from an operation's.
    virtual bool offersToolFillIn() const { return false; }

private:
    Parameters& workingSet() const;
    void fillSourceCombo();
    void fillOperationCombo();
    void fillTree();
    void onSourceChanged();
    void onOperationChanged();
    void onModelKillFocus();
    void onTreeRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onModelRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onBrowseModel();
    void runTreeCommand(uint32_t command, uint32_t id);
    // The open-file dialog; true when a file was confirmed.
    bool chooseModelFile();
    // An absolute path relative to the part's folder, once the part is saved.
    std::u16string relativeToPart(const std::u16string& path) const;

    std::vector<uint32_t> candidates_;
    bool candidatesFilled_ = false;
    int32_t bitmap_ = 0;
    mfcutil::widgets::ComboWidget source_;
    mfcutil::widgets::ComboWidget operation_;
    mfcutil::widgets::ContextMenuEditWidget model_;
    mfcutil::widgets::ButtonWidget browse_;
    mfcutil::widgets::PictureWidget picture_;
    mfcutil::widgets::TreeWidget tree_;

    DECLARE_MESSAGE_MAP()
};

class RestMaterialPropertyPage final : public RestMaterialPageBase {
public:
    RestMaterialPropertyPage();
};

class FinishingRestMaterialPropertyPage final : public RestMaterialPageBase {
public:
    FinishingRestMaterialPropertyPage();

protected:
    bool offersToolFillIn() const override { return true; }
};

const PageSpec& restMaterialPageSpec();
const PageSpec& finishingRestMaterialPageSpec();
