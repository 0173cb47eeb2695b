#pragma once
// The calling thread's interaction script: how modal steps (dialogs run with
// DoModal, and later message boxes, menus, file dialogs) are answered without
// a person. A test queues steps; each modal step takes the next one. A modal
// step that finds none answers its documented default and is journalled as
// unscripted, so a test can fail on it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// One modal step as it asks for its answer.
struct Interaction {
    std::string kind;     // "dialog", ...
    std::u16string name;  // a dialog's template name (or id as text)
    WindowHandle window = nullptr;
};

// What a script does with one interaction: `act` runs first (it may type,
// click and pump); then, with an `answer`, the step ends with it unless it
// ended already. A step with neither waits until the step ends by itself.
struct ScriptStep {
    std::u16string expect;  // when set, only an interaction of this name (ASCII case aside) takes the step
    std::function<void(const Interaction&)> act;
    std::optional<intptr_t> answer;
    // A menu's choice by the texts on the way to the item ("&Export/As &STL");
    // a menu otherwise takes `answer` as the command id.
    std::u16string choice;
    // A menu's keys, pressed in order while it is tracked: virtual keys
    // (arrows, Home, End, Enter, Escape) and letters or digits ('A'..'Z',
    // '0'..'9') typed as their characters. Keys take precedence over
    // `choice` and `answer`; the menu closes when they run out.
    std::vector<uint32_t> keys;
};

// What happened to each interaction, in order.
struct InteractionRecord {
    std::string kind;
    std::u16string name;
    intptr_t answer = 0;
    bool scripted = true;
};

// Steps for the calling thread, in force while the object lives (an outer
// script is back after it). Made and ended on one thread.
class InteractionScript {
public:
    InteractionScript();
    ~InteractionScript();
    InteractionScript(const InteractionScript&) = delete;
    InteractionScript& operator=(const InteractionScript&) = delete;

    InteractionScript& then(ScriptStep step);
    // Clicks the button of the id in the step's window (BM_CLICK).
    InteractionScript& click(int32_t id, std::u16string expect = {});
    InteractionScript& answer(intptr_t result, std::u16string expect = {});
    // Chooses a menu item by the texts on the way to it.
    InteractionScript& chooseMenu(std::u16string path, std::u16string expect = {});
    // Presses keys in a tracked menu (see ScriptStep::keys).
    InteractionScript& pressMenuKeys(std::vector<uint32_t> keys, std::u16string expect = {});
    InteractionScript& act(std::function<void(const Interaction&)> act, std::u16string expect = {});
    // Lets the step run until it ends by itself (a worker ends it, say).
    InteractionScript& waitForEnd(std::u16string expect = {});

    size_t remaining() const;

private:
    friend std::optional<ScriptStep> takeScriptStep(const Interaction& interaction);
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    InteractionScript* outer_;
};

// For modal steps: the next step for the interaction, or none (no script, no
// step left, or a step for another name, which stays).
std::optional<ScriptStep> takeScriptStep(const Interaction& interaction);
void recordInteraction(const Interaction& interaction, intptr_t answer, bool scripted);

// The calling thread's journal.
std::vector<InteractionRecord> interactionJournal();
std::vector<InteractionRecord> unscriptedInteractions();
void clearInteractionJournal();

}  // namespace platform::ui
