#include "qor/ui/manager/Panels.h"

#include <cstdint>
#include <optional>

#include "platform/ui/core/InteractionScript.h"
#include "qor/mastercam/MasterCam.h"

namespace panels {

namespace {

constexpr intptr_t ANSWER_CANCEL = 2;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uintptr_t VK_ESCAPE = 0x1B;

}  // namespace

void showLocalizationEditor() {
    platform::ui::Interaction interaction;
    interaction.kind = "dialog";
    interaction.name = u"qor.dialog.localization";
    std::optional<platform::ui::ScriptStep> step = platform::ui::takeScriptStep(interaction);
    intptr_t answer = ANSWER_CANCEL;
    if (step) {
        if (step->act) {
            step->act(interaction);
        }
        answer = step->answer.value_or(ANSWER_CANCEL);
    }
    platform::ui::recordInteraction(interaction, answer, step.has_value());
}

void postEscapeToMainWindow() { MasterCam::postToMainWindow(WM_KEYDOWN, VK_ESCAPE, 0); }

}  // namespace panels
