/*
 * Puts a text and caption in the host's OK box over its main window; errors and information take
 * the same call.
 */
#include "qor/entry/HostMessages.h"

#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/Dialogs.h"

void showHostErrorMessage(const std::u16string& text, const std::u16string& caption) {
    mastercam::MessageBoxOk(MasterCam::getMainWindow(), text.c_str(), caption.c_str());
}

void showHostInformationMessage(const std::u16string& text, const std::u16string& caption) {
    mastercam::MessageBoxOk(MasterCam::getMainWindow(), text.c_str(), caption.c_str());
}
