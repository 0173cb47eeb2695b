/*
 * Passes text and caption to the host's message boxes, owned by its main window. A question counts
 * as yes only when the box returns 6.
 */
#include "qor/mastercam/HostMessage.h"

#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/Dialogs.h"

namespace {

constexpr int ANSWER_YES = 6;

}  // namespace

void showHostMessage(const std::u16string& text, const std::u16string& caption) {
    mastercam::MessageBoxOk(MasterCam::getMainWindow(), text.c_str(), caption.c_str());
}

bool askHostQuestion(const std::u16string& text, const std::u16string& caption) {
    return mastercam::MessageBoxYesNo(MasterCam::getMainWindow(), text.c_str(), caption.c_str()) ==
           ANSWER_YES;
}
