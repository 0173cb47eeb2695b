#pragma once
// The second page of drilling: the host's drill cycle the NC output uses for
// the holes, its six values and ten free custom parameters. The active post
// processor may name each cycle and choose which values it uses: the list
// then shows the post's name of a cycle, and the chosen cycle's values are
// labelled and offered as the post says.

#include <cstdint>
#include <string>
#include <vector>

#include "mfcutil/widgets/ComboWidget.h"
#include "qor/mastercam/DrillCycleLabels.h"
#include "qor/ui/pages/engine/StrategyPage.h"

class DrillingCyclePropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.drilling-cycle-page";
    static constexpr int32_t CYCLE_LIST = 1722;
    static constexpr size_t VALUE_COUNT = 6;

    DrillingCyclePropertyPage();

    bool OnInitDialog() override;
    void updateControls() override;
    void localize() override;

    // Refills the cycle list in the current language, the post's names
    // standing for the built-in ones, keeping the chosen cycle.
    void fillCycleCombo();
    // The post's record of the cycle (its last one), or none.
    const DrillCycleLabels* findLabels(int32_t cycle) const;
    // Whether the post's record of the stored cycle uses value i (first peck,
    // subsequent peck, peck clearance, retract amount, dwell, shift); every
    // value without a record.
    bool valueShown(size_t value) const;
    // The labels of the stored cycle's values, and the title of the set when
    // the user chose the cycle or the title is still a cycle's name.
    void applyCycleLabels(bool chosen);
    // The list's entry texts as shown.
    std::vector<std::u16string> cycleTexts() const;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;

private:
    Parameters& workingSet() const;
    void onSelectCycle();

    std::vector<DrillCycleLabels> labels_;
    mfcutil::widgets::SortedIntComboWidget cycles_;
};

const PageSpec& drillingCyclePageSpec();
