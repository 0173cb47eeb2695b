/*
 * Looks the main window up in the application context on each call, so nothing is kept between two
 * messages.
 */
#include "qor/regeneration/HostMessage.h"

#include "qor/ApplicationContext.h"
#include "standins/mastercam/Dialogs.h"

void showHostMessage(const std::u16string& text, const std::u16string& caption) {
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context != nullptr) {
        mastercam::MessageBoxOk(context->getMainWindow(), text.c_str(), caption.c_str());
    }
}
