/*
 * Holds the queued answers for modal steps and a journal of what became of them, both per thread.
 * The builder methods append steps to a script; takeScriptStep hands them out in order from the
 * innermost living script, and recordInteraction notes the outcome. The journal does not belong to
 * a script, so it outlasts them and grows until it is cleared.
 */
#include "platform/ui/core/InteractionScript.h"

#include <utility>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui {

namespace {

thread_local InteractionScript* tScript = nullptr;
thread_local std::vector<InteractionRecord> tJournal;

bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Folds only A to Z; other letters must match exactly.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Scripts form a stack through outer_, so they must end in the reverse order of their making.
InteractionScript::InteractionScript() : outer_(tScript) { tScript = this; }

InteractionScript::~InteractionScript() { tScript = outer_; }

InteractionScript& InteractionScript::then(ScriptStep step) {
    steps_.push_back(std::move(step));
    return *this;
}

InteractionScript& InteractionScript::click(int32_t id, std::u16string expect) {
    return act(
        [id](const Interaction& interaction) {
            // The button is looked up when the step runs, not when it is queued; if the window has
            // none with this id, nothing is clicked. The step has no answer, so the click itself
            // has to end the dialog.
            if (WindowHandle button = getDlgItem(interaction.window, id)) {
                sendMessage(button, BM_CLICK);
            }
        },
        std::move(expect));
}

InteractionScript& InteractionScript::answer(intptr_t result, std::u16string expect) {
    return then({std::move(expect), nullptr, result, {}, {}});
}

InteractionScript& InteractionScript::chooseMenu(std::u16string path, std::u16string expect) {
    return then({std::move(expect), nullptr, std::nullopt, std::move(path), {}});
}

InteractionScript& InteractionScript::pressMenuKeys(std::vector<uint32_t> keys, std::u16string expect) {
    ScriptStep step{std::move(expect), nullptr, std::nullopt, {}, std::move(keys)};
    return then(std::move(step));
}

InteractionScript& InteractionScript::act(std::function<void(const Interaction&)> act,
                                          std::u16string expect) {
    return then({std::move(expect), std::move(act), std::nullopt, {}, {}});
}

InteractionScript& InteractionScript::waitForEnd(std::u16string expect) {
    return then({std::move(expect), nullptr, std::nullopt, {}, {}});
}

// Counts this script's steps alone, not those of an outer one.
size_t InteractionScript::remaining() const { return steps_.size() - next_; }

std::optional<ScriptStep> takeScriptStep(const Interaction& interaction) {
    InteractionScript* script = tScript;
    // A script that has run out still hides the outer one, so the interaction finds no step.
    if (script == nullptr || script->next_ >= script->steps_.size()) {
        return std::nullopt;
    }
    ScriptStep& step = script->steps_[script->next_];
    // Only the next step is compared. One for another name stays in place and holds back those
    // behind it, even if a later one would match.
    if (!step.expect.empty() && !sameName(step.expect, interaction.name)) {
        return std::nullopt;
    }
    ++script->next_;
    // Handed out as a copy, so its `act` may queue further steps, which can move the vector's
    // elements, while it runs.
    return step;
}

void recordInteraction(const Interaction& interaction, intptr_t answer, bool scripted) {
    tJournal.push_back({interaction.kind, interaction.name, answer, scripted});
}

std::vector<InteractionRecord> interactionJournal() { return tJournal; }

std::vector<InteractionRecord> unscriptedInteractions() {
    std::vector<InteractionRecord> out;
    for (const InteractionRecord& record : tJournal) {
        if (!record.scripted) {
            out.push_back(record);
        }
    }
    return out;
}

void clearInteractionJournal() { tJournal.clear(); }

}  // namespace platform::ui
