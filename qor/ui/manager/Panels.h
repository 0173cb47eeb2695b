#pragma once
// The operation manager's panels and dialogs as the add-in's entries and main
// menu use them: the translation editor, and the modeless
// backplot and verify panels over the host. Until their own windows are built
// they are plain records: each keeps what it was given and shown in the panel
// log, and a modal one takes its answer from the thread's interaction script
// (kind "dialog", named by its template), answering Cancel (2) when nothing is
// scripted.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qor/regeneration/background/GenerationDisplay.h"

namespace panels {

// What a panel or dialog was given and how it was shown, in the order they
// were made.
struct PanelRecord {
    std::string kind;  // "localization", "backplot", "verify"
    std::u16string title;
    // The moves of the toolpath a backplot panel was given when it got it.
    uint32_t toolpathMoves = 0;
    bool created = false;
    bool shownWithoutActivation = false;
    bool placedAtBottom = false;
    bool destroyed = false;
    intptr_t answer = 0;
};
std::vector<PanelRecord> panelLog();
void clearPanelLog();

// The translation editor: brought up when it is open, else run modally.
void showLocalizationEditor();

// A modeless panel over the host's main window; destroyed with the object.
class ModelessPanel {
public:
    explicit ModelessPanel(const char* kind);
    virtual ~ModelessPanel();
    ModelessPanel(const ModelessPanel&) = delete;
    ModelessPanel& operator=(const ModelessPanel&) = delete;

    bool create();
    void setTitle(const std::u16string& title);
    // Shown without taking the activation, behind the host's other windows.
    void showBehind();
    void destroy();
    // The close button: ends the entry's wait as Escape does.
    void close();

protected:
    PanelRecord& record();

private:
    size_t index_;
};

// The backplot panel: plays the process-wide backplot toolpath. A running
// regeneration asks it for redraws from its own thread.
class BackplotDialog final : public ModelessPanel, public BackplotPanel {
public:
    BackplotDialog() : ModelessPanel("backplot") {}
    // Plays Global::backplotToolpath from its start.
    void setToolpath() override;
    void requestRefresh() override;
    void refresh(const std::u16string& title) override;

    // The redraws asked for so far, and the last title given with one.
    uint32_t refreshRequests() const { return refreshRequests_.load(); }
    std::u16string refreshTitle() const;

private:
    std::atomic<uint32_t> refreshRequests_{0};
    mutable std::mutex titleMutex_;
    std::u16string refreshTitle_;
};

class VerifyDialog final : public ModelessPanel {
public:
    VerifyDialog() : ModelessPanel("verify") {}
};

// The close of a panel: Escape posted to the host's main window, which the
// entry's wait for input takes as the user's Escape.
void postEscapeToMainWindow();

}  // namespace panels
