// The strategy pages' costs per user action, on a page of an open parameters
// sheet: a whole refresh of the page from the working set (what a reset, a
// pick or a check box that refreshes the page costs) on the contour page, on
// the largest strategy page, the hybrid page with its lists refilled by the
// shallow strategy, on the adaptive clearing page with its many switches and
// rules, and on the general linking page of a pocket, whose eleven
// percent pairs and lead-out twins it recomputes; a value typed into the
// contour page's tolerance field and left (its expression evaluated, tested
// and stored, the sheet told); and a number of stepovers typed on the pencil
// page, which the reference tool follows.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

namespace {

namespace ui = platform::ui;

// A sheet open on one of its pages, over a host of its own: by default a
// contour sheet on its strategy page.
class OpenPageSheet {
public:
    explicit OpenPageSheet(Strategy::Type strategy = Strategy::CONTOUR, const char16_t* section = u"strategy",
                           PageClass pageClass = PageClass::CONTOUR, double toolDiameter = 0) {
        ::setenv("QOR_HOME", qorbench::scratchFolder().c_str(), 1);
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
        ApplicationContext::create();
        Parameters set(strategy, UNIT_MILLIMETERS);
        if (toolDiameter > 0) {
            set.tool.diameter = toolDiameter;
        }
        mastercam::operation record{};
        const std::vector<uint8_t> block = writeParameterStream(set);
        mastercam::setMetaInformation(&record, block.data(), block.size());
        record.opcode = mastercam::OP_TYPE_CHOOK;
        const auto id = static_cast<uint32_t>(mastercam::control::addOperation(record));
        MasterCam::beginSession();
        OperationCache::refresh();
        sheet = std::make_unique<ParametersPropertySheet>(ApplicationContext::getInstance()->getDocument(),
                                                          id, set, ParametersPropertySheet::MODE_EDIT, true);
        sheet->setDialogPageName(section);
        sheet->prepare();
        if (!sheet->Create()) {
            std::abort();
        }
        page = sheet->getPage(pageClass);
        if (page == nullptr || page->m_hWnd == nullptr) {
            std::abort();
        }
        driver.attach(sheet->m_hWnd);
        driver.pump();
    }
    ~OpenPageSheet() {
        sheet->DestroyWindow();
        sheet.reset();
        ApplicationContext::destroy();
    }

    mastercam::control::HostScope host;
    std::unique_ptr<ParametersPropertySheet> sheet;
    ParametersPropertyPage* page = nullptr;
    ui::UiDriver driver;
};

void BM_ContourPageRefresh(benchmark::State& state) {
    OpenPageSheet open;
    for (auto _ : state) {
        open.page->updateControls();
    }
}
BENCHMARK(BM_ContourPageRefresh)->Unit(benchmark::kMicrosecond);

void BM_ContourToleranceEntered(benchmark::State& state) {
    OpenPageSheet open;
    const ui::WindowHandle field = open.driver.control(1044);
    bool odd = false;
    for (auto _ : state) {
        ui::setFocus(field);
        ui::setWindowText(field, (odd = !odd) ? u"0.02" : u"0.03");
        open.driver.leave(1044);
    }
}
BENCHMARK(BM_ContourToleranceEntered)->Unit(benchmark::kMicrosecond);

void BM_HybridPageRefresh(benchmark::State& state) {
    OpenPageSheet open(Strategy::HYBRID, u"strategy", PageClass::HYBRID);
    for (auto _ : state) {
        open.page->updateControls();
    }
}
BENCHMARK(BM_HybridPageRefresh)->Unit(benchmark::kMicrosecond);

void BM_AdaptiveClearingPageRefresh(benchmark::State& state) {
    OpenPageSheet open(Strategy::ADAPTIVE_CLEARING, u"strategy", PageClass::ADAPTIVE_CLEARING);
    for (auto _ : state) {
        open.page->updateControls();
    }
}
BENCHMARK(BM_AdaptiveClearingPageRefresh)->Unit(benchmark::kMicrosecond);

void BM_PencilStepoversEntered(benchmark::State& state) {
    OpenPageSheet open(Strategy::PENCIL, u"strategy", PageClass::PENCIL_MILLING);
    const ui::WindowHandle field = open.driver.control(1086);
    bool odd = false;
    for (auto _ : state) {
        ui::setFocus(field);
        ui::setWindowText(field, (odd = !odd) ? u"2" : u"3");
        open.driver.leave(1086);
    }
}
BENCHMARK(BM_PencilStepoversEntered)->Unit(benchmark::kMicrosecond);

void BM_PocketLinkingPageRefresh(benchmark::State& state) {
    OpenPageSheet open(Strategy::POCKET, u"surface", PageClass::SURFACE, 10);
    for (auto _ : state) {
        open.page->updateControls();
    }
}
BENCHMARK(BM_PocketLinkingPageRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
