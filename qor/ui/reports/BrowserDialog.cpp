/*
 * Shows the page at url in a browser control stretched over a resizable dialog. OnInitDialog
 * places and prepares the browser before it navigates, and each later size message goes through
 * fillClient again. Title, address and deadline are read during initialisation only, so a later
 * change to them has no effect on the open window.
 */
#include "qor/ui/reports/BrowserDialog.h"

#include <algorithm>

#include "base/net/HttpFetch.h"
#include "platform/ui/controls/BrowserControl.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

namespace panels {

BEGIN_MESSAGE_MAP(BrowserDialog, mfcutil::widgets::ApplicationDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

BrowserDialog::BrowserDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

bool BrowserDialog::OnInitDialog() {
    if (!mfcutil::widgets::ApplicationDialog::OnInitDialog()) {
        return false;
    }
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    applyTexts();
    setTitle(title);
    fillClient();
    const ui::WindowHandle browser = getItemHandle(BROWSER);
    ui::browserSetTheaterMode(browser, true);
    // Web pages (the update server's) through the add-in's own client, with
    // its checks, within the time and size the browser gives.
    ui::browserSetFetcher(browser, [](std::u16string_view address, const ui::BrowserFetchLimits& limits,
                                      std::string& body, std::string& reason) {
        HttpFetchLimits http;
        // A time budget of zero or less becomes 1 ms. The connect timeout is then cut to the
        // total, so with 800 ms given, connecting may take 800 ms at most.
        http.totalTimeoutMilliseconds = std::max<int64_t>(1, limits.within.count());
        http.connectTimeoutMilliseconds =
            std::min(http.connectTimeoutMilliseconds, http.totalTimeoutMilliseconds);
        http.maximumBytes = limits.maximumBytes;
        http.cutAtMaximum = true;
        return fetchHttp(address, body, reason, http);
    });
    // The fetcher and the deadline are set before the navigation, so that the first page is
    // already loaded under both.
    ui::browserSetPageDeadline(browser, pageDeadline);
    ui::browserNavigate(browser, url);
    return true;
}

void BrowserDialog::OnSize(uint32_t, int32_t, int32_t) { fillClient(); }

void BrowserDialog::fillClient() {
    // A size message can arrive while the dialog is still being created. There is no browser to
    // move then, and OnInitDialog calls this itself later.
    const ui::WindowHandle browser = m_hWnd != nullptr ? getItemHandle(BROWSER) : nullptr;
    if (browser == nullptr) {
        return;
    }
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    ui::moveWindow(browser, client.left, client.top, client.width(), client.height());
    ui::invalidateRect(browser);
}

}  // namespace panels
