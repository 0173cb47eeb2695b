#include "qor/ui/pages/linking/ParallelRoughingSurfacePropertyPage.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/ui/pages/tables/LinkingLayout.h"
#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace parallelroughingsurfacepage {
namespace {

using namespace linkingrows;

const FieldSpec ROUGHING_FIELDS[] = {
    clearanceHeight(), retractHeight(), safeDistance(), maximumTransition(), rampAngle({}),
};

const CheckSpec ROUGHING_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
};

const RadioGroupSpec ROUGHING_RADIOS[] = {
    {{1237, 1236}, {RAMP_PLUNGE, RAMP_ZIG_ZAG}, P::LINKING_RAMPING_STYLE}};

const ComboSpec ROUGHING_COMBOS[] = {retractionPolicy()};

// The template keeps the contact ramp list hidden: it is loaded and stored back only.
const ValueComboSpec ROUGHING_VALUE_COMBOS[] = {
    {.control = 1085,
     .parameter = P::LINKING_CONTACT_RAMP_POLICY,
     .items = contactRampWithoutLoop,
     .missing = MissingValue::KEEP_VALUE},
};

const PictureMap ROUGHING_PICTURES[] = {{1233, P::LINKING_RAMPING_STYLE, RAMPING_BITMAPS}};

// The ramping group keeps the texts of the template.
const TextSpec ROUGHING_TEXTS[] = {
    {1183, "Transition"},
    {1179, "Ramping"},
    {1237, "Plunging"},
    {1236, "Zig zag ramping"},
    {1219, "Maximum &ramp angle (deg)"},
};

bool zigZag(const PageEngine& page) { return page.integer(P::LINKING_RAMPING_STYLE) == RAMP_ZIG_ZAG; }

const RuleSpec ROUGHING_RULES[] = {{RuleSpec::SHOW, {1219, 1220}, zigZag}};

// The page offers plunging and zig zag ramping only: any other stored style
// shows as plunging, kept as it is stored (its own picture stays).
void showOtherStylesAsPlunging(LinkingPage& page) {
    const int32_t style = page.engine().integer(P::LINKING_RAMPING_STYLE);
    if (style != RAMP_PLUNGE && style != RAMP_ZIG_ZAG) {
        if (const platform::ui::WindowHandle plunge = platform::ui::getDlgItem(page.m_hWnd, 1237)) {
            platform::ui::sendMessage(plunge, platform::ui::BM_SETCHECK, platform::ui::BST_CHECKED, 0);
        }
    }
}

const LinkingSpec ROUGHING_PAGE{
    .page =
        {
            .pageClass = PageClass::PARALLEL_ROUGHING_SURFACE,
            .templateName = ParallelRoughingSurfacePropertyPage::TEMPLATE_NAME,
            .fields = ROUGHING_FIELDS,
            .checks = ROUGHING_CHECKS,
            .radioGroups = ROUGHING_RADIOS,
            .combos = ROUGHING_COMBOS,
            .texts = ROUGHING_TEXTS,
            .rules = ROUGHING_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .valueCombos = ROUGHING_VALUE_COMBOS,
    .pictures = ROUGHING_PICTURES,
    .refreshed = showOtherStylesAsPlunging,
};

}  // namespace
}  // namespace parallelroughingsurfacepage

ParallelRoughingSurfacePropertyPage::ParallelRoughingSurfacePropertyPage()
    : LinkingPage(parallelroughingsurfacepage::ROUGHING_PAGE) {}

const LinkingSpec& parallelRoughingSurfacePageSpec() { return parallelroughingsurfacepage::ROUGHING_PAGE; }

namespace parallelroughingsurfacepage {
namespace {

const bool registered =
    registerPage<ParallelRoughingSurfacePropertyPage>(PageClass::PARALLEL_ROUGHING_SURFACE);

}  // namespace
}  // namespace parallelroughingsurfacepage
