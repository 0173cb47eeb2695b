#include "qor/ui/manager/Panels.h"

#include <optional>

#include "nc/NCToolpath.h"
#include "platform/ui/core/InteractionScript.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/output/LiveToolpath.h"

namespace panels {

namespace {

constexpr intptr_t ANSWER_CANCEL = 2;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uintptr_t VK_ESCAPE = 0x1B;

std::vector<PanelRecord>& log() {
    static std::vector<PanelRecord> records;
    return records;
}

size_t addRecord(const char* kind) {
    PanelRecord record;
    record.kind = kind;
    log().push_back(std::move(record));
    return log().size() - 1;
}

// A modal step answered by the thread's interaction script.
intptr_t runModal(size_t index, const char16_t* templateName) {
    platform::ui::Interaction interaction;
    interaction.kind = "dialog";
    interaction.name = templateName;
    std::optional<platform::ui::ScriptStep> step = platform::ui::takeScriptStep(interaction);
    intptr_t answer = ANSWER_CANCEL;
    if (step) {
        if (step->act) {
            step->act(interaction);
        }
        answer = step->answer.value_or(ANSWER_CANCEL);
    }
    platform::ui::recordInteraction(interaction, answer, step.has_value());
    log()[index].answer = answer;
    return answer;
}

}  // namespace

std::vector<PanelRecord> panelLog() { return log(); }

void clearPanelLog() { log().clear(); }


void showLocalizationEditor() { runModal(addRecord("localization"), u"qor.dialog.localization"); }

ModelessPanel::ModelessPanel(const char* kind) : index_(addRecord(kind)) {}

ModelessPanel::~ModelessPanel() { destroy(); }

PanelRecord& ModelessPanel::record() { return log().at(index_); }

bool ModelessPanel::create() {
    record().created = true;
    return true;
}

void ModelessPanel::setTitle(const std::u16string& title) { record().title = title; }

void ModelessPanel::showBehind() {
    record().shownWithoutActivation = true;
    record().placedAtBottom = true;
}

void ModelessPanel::destroy() {
    // The log may have been cleared by a test while the panel lived.
    if (index_ < log().size()) {
        record().destroyed = true;
    }
}

void ModelessPanel::close() { postEscapeToMainWindow(); }

void BackplotDialog::setToolpath() {
    uint32_t moves = 0;
    Global::backplotToolpath.apply([&moves](NCToolpath& played) {
        played.moveTo(0);
        moves = played.moveCount;
    });
    record().toolpathMoves = moves;
}

void BackplotDialog::requestRefresh() { ++refreshRequests_; }

void BackplotDialog::refresh(const std::u16string& title) {
    {
        std::lock_guard lock(titleMutex_);
        refreshTitle_ = title;
    }
    ++refreshRequests_;
}

std::u16string BackplotDialog::refreshTitle() const {
    std::lock_guard lock(titleMutex_);
    return refreshTitle_;
}

void postEscapeToMainWindow() { MasterCam::postToMainWindow(WM_KEYDOWN, VK_ESCAPE, 0); }

}  // namespace panels
