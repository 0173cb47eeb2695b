#include "qor/mastercam/HostMessage.h"

#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/Dialogs.h"

void showHostMessage(const std::u16string& text, const std::u16string& caption) {
    mastercam::MessageBoxOk(MasterCam::getMainWindow(), text.c_str(), caption.c_str());
}
