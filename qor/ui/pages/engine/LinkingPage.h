#pragma once
// A linking page of the parameters sheet, run from its linking table: the
// page table's controls through the page engine, on the plain page base (the
// linking pages have no depth block), and the linking table's lists of
// values, value pictures and lead-out mirrors beside it. The sheet holds one
// linking page, of the class its strategy uses (SurfacePropertyPage, ...).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qor/ui/pages/engine/LinkingSpec.h"
#include "qor/ui/pages/engine/PageEngine.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class LinkingPage : public ParametersPropertyPage {
public:
    explicit LinkingPage(const LinkingSpec& spec);
    ~LinkingPage() override;

    PageClass getPageClass() const override { return spec_.page.pageClass; }
    bool OnInitDialog() override;
    void updateControls() override;
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    const LinkingSpec& linkingSpec() const { return spec_; }
    PageEngine& engine() { return engine_; }
    const PageEngine& engine() const { return engine_; }
    // The bitmap the page last put into the picture (0 for none).
    int32_t pictureBitmap(int32_t picture) const;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    platform::ui::LResult onVerticalScroll(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct ValueCombo;
    struct Picture;

    void fillCombo(ValueCombo& combo);
    // Selects the stored value (or what the list does without it), stores
    // the selection and shows its picture.
    void loadCombo(ValueCombo& combo);
    void selected(ValueCombo& combo);
    void showPictures();
    // While the lead out is not explicit: every lead-out twin, or the one of
    // the lead-in field, takes the lead-in value.
    void mirror(std::optional<int32_t> leadIn);
    // The percent field of a pair's length; any other control itself.
    int32_t percentOf(int32_t control) const;
    // The step's failure reported; the page goes on.
    template <class Work>
    void guarded(Work&& work);

    const LinkingSpec& spec_;
    PageEngine engine_;
    std::vector<std::unique_ptr<ValueCombo>> combos_;
    std::vector<std::unique_ptr<Picture>> pictures_;
};
