/*
 * Fills and runs the about box. OnInitDialog sets what does not depend on the language, such as
 * the font, icon and links, and then calls applyTexts, which can run again on a locale change and
 * so rebuilds the translated lines and the information tree from scratch. Tooltip requests come in
 * through the message map, go through getToolTipText for the control's text and are answered by
 * the shared tooltip helper.
 */
#include "qor/ui/manager/AboutDialog.h"

#include <span>
#include <utility>

#include "base/DateTime.h"
#include "base/HostNames.h"
#include "base/Module.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/OperatingSystem.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/ui/DialogToolTips.h"

// The time of the sources built, in seconds since 1970 (universal time); set by the build.
#ifndef QOR_BUILD_TIME
#define QOR_BUILD_TIME 0
#endif

namespace ui = platform::ui;

namespace {

// These stay Message objects and become text only when shown, so that the next applyTexts picks up
// a new locale.
const Message ABOUT_COPYRIGHT = "Copyright (C)";
const Message ABOUT_OWN_TRADEMARK = "Lumaro is a trademark of VARNO Integration.";
const Message ABOUT_HOST_TRADEMARK = "Mastercam is a registered trademark of CNC Software, Inc.";
const Message ABOUT_OTHER_TRADEMARKS = "All other trademarks are the property of their respective owners.";
const Message ABOUT_CLOSE = "Close";
const Message ABOUT_LOCAL_MACHINE = "Local machine";
const Message ABOUT_NAME = "Name";
const Message ABOUT_DEFAULT_DOMAIN = "Default domain";
const Message ABOUT_DATE = "Date";
const Message ABOUT_ADDIN = "Add-in";
const Message ABOUT_PATH = "Path";
const Message ABOUT_HOMEPAGE_TIP = "The homepage dedicated to this application.";
const Message ABOUT_EMAIL_TIP = "The e-mail address for requesting support and reporting bugs.";
const Message ABOUT_TREE_TIP = "Facts about this computer and the installed add-in.";

// 12 points at the screen's resolution.
int32_t productFontHeight() {
    const ui::DeviceContextHandle screen = ui::getDC(nullptr);
    // Without a screen context the usual 96 dots per inch are assumed.
    const int dotsPerInch = screen != nullptr ? ui::getDeviceCaps(screen, ui::LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ui::releaseDC(nullptr, screen);
    }
    // A point is 1/72 inch, and adding 36 before the division rounds to the nearest pixel: at 100
    // dots per inch 1236 / 72 gives 17, where 1200 / 72 would give 16. The minus sign asks for a
    // character height instead of a cell height.
    return -((12 * dotsPerInch + 36) / 72);
}

// The translated text, its id announced to the locale listeners first.
std::u16string announcedText(const Message& message) {
    notifyMessageRequested(message.getId());
    return getMessageText(message);
}

}  // namespace

namespace panels {

// The id range covers the whole 32 bits, so tooltip requests from all controls reach the one
// handler, which sorts them by id.
BEGIN_MESSAGE_MAP(AboutDialog, mfcutil::widgets::ApplicationDialog)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &AboutDialog::onToolTipText)
END_MESSAGE_MAP()

AboutDialog::AboutDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

// With the default of 0 the box shows the start of 1970 as its build time.
DateTime AboutDialog::getBuildTime() { return DateTime::fromSecondsSince1970(QOR_BUILD_TIME); }

void AboutDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, PRODUCT, product_);
    ui::DDX_Control(exchange, VERSION, version_);
    ui::DDX_Control(exchange, HOMEPAGE, homepage_);
    ui::DDX_Control(exchange, EMAIL, email_);
    ui::DDX_Control(exchange, INFORMATION, information_);
}

bool AboutDialog::OnInitDialog() {
    // The base runs first, as the code below needs the member controls attached by DoDataExchange.
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    ui::LogFont font;
    font.height = productFontHeight();
    font.weight = ui::FW_BOLD;
    font.faceName = u"Arial";
    // WM_SETFONT hands over no ownership, so the font is a member that lives as long as the dialog
    // object. The null test keeps an existing font from being created a second time. The final 1
    // asks the control to redraw.
    if (productFont_.m_hObject == nullptr && productFont_.CreateFontIndirect(font)) {
        product_.SendMessage(ui::WM_SETFONT, reinterpret_cast<ui::WParam>(productFont_.m_hObject), 1);
    }
    enableDialogToolTips(*this);
    // The product's icon, where the resources carry one.
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    // The homepage link opens its own text; the e-mail link writes to the address.
    homepage_.SetWindowText(Product::getWebSite());
    const std::u16string address = Product::getSupportAddress();
    email_.SetWindowText(u"e-mail: " + address);
    // The link target is set apart from the text, because the text carries the "e-mail: " prefix.
    email_.url = u"mailto:" + address;
    applyTexts();
    return true;
}

void AboutDialog::applyTexts() {
    // A locale change may come while there is no window, and then there are no controls to fill.
    if (m_hWnd == nullptr) {
        return;
    }
    product_.SetWindowText(Product::getTitle());
    version_.setText(Product::getVersionText() + u" " + getBuildTime().toShortText());
    setItemText(COPYRIGHT, getMessageText(ABOUT_COPYRIGHT) + u" " + Product::getCompanyName());
    setItemText(TRADEMARKS, getMessageText(ABOUT_OWN_TRADEMARK) + u" " +
                                getMessageText(ABOUT_HOST_TRADEMARK) + u" " +
                                getMessageText(ABOUT_OTHER_TRADEMARKS));
    setItemText(ui::IDCANCEL, getMessageText(ABOUT_CLOSE));

    // Deleting the root item empties the whole tree; without it each further call would add the
    // branches again.
    information_.DeleteItem(ui::TVI_ROOT);
    const DateTime now = DateTime::now().toLocal();
    // The labels are held as pointers to the constants above and translated when the branch is
    // built.
    const std::pair<const Message*, std::u16string> machine[] = {
        {&ABOUT_NAME, getHostName()},
        {&ABOUT_DEFAULT_DOMAIN, getDomainName()},
        {&ABOUT_DATE, now.toLongDateText() + u" " + now.toTimeText()},
    };
    const std::pair<const Message*, std::u16string> addIn[] = {
        {&ABOUT_PATH, getLongPath(getModulePath(getThisModule()))},
    };
    // Adds a heading, a label under it for each row and the value under the label, so the host
    // name sits three levels deep: Local machine, Name, value.
    auto branch = [this](const Message& heading,
                         std::span<const std::pair<const Message*, std::u16string>> rows) {
        const ui::TreeItemHandle top = information_.InsertItem(getMessageText(heading));
        for (const auto& [label, value] : rows) {
            information_.InsertItem(value, information_.InsertItem(getMessageText(*label), top));
        }
    };
    branch(ABOUT_LOCAL_MACHINE, machine);
    branch(ABOUT_ADDIN, addIn);

    // Comes last so that the check sees the captions just set.
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

std::optional<std::u16string> AboutDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    // The text is announced and translated only for the three controls that have a tip; other ids
    // give none.
    switch (controlId) {
        case HOMEPAGE:
            return announcedText(ABOUT_HOMEPAGE_TIP);
        case EMAIL:
            return announcedText(ABOUT_EMAIL_TIP);
        case INFORMATION:
            return announcedText(ABOUT_TREE_TIP);
        default:
            return std::nullopt;
    }
}

// False lets the notification go on to other handlers, as ON_NOTIFY_EX handlers do when they leave
// a request unanswered.
bool AboutDialog::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

}  // namespace panels
