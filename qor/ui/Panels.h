#pragma once
// The operation manager's panels and dialogs as the add-in's entries and main
// menu use them: the about box, the memo and message log dialogs, the options
// and translation editors, and the modeless backplot and verify panels over
// the host. Until their own windows are built they are plain records: each
// keeps what it was given and shown in the panel log, and a modal one takes
// its answer from the thread's interaction script (kind "dialog", named by
// its template), answering Cancel (2) when nothing is scripted.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qor/regeneration/GenerationDisplay.h"

namespace panels {

// One line of the message log: 0 information, 1 error, 2 warning, 3 hint,
// 4 debug, 5 a heading line in bold without a prefix.
struct MessageEntry {
    std::u16string text;
    int32_t kind = 0;
    int32_t value = 0;
    bool operator==(const MessageEntry&) const = default;
};

// What a panel or dialog was given and how it was shown, in the order they
// were made.
struct PanelRecord {
    std::string kind;  // "about", "memo", "messages", "localization", "backplot", "verify"
    std::u16string title;
    std::u16string text;
    std::vector<MessageEntry> messages;
    // The moves of the toolpath a backplot panel was given when it got it.
    uint32_t toolpathMoves = 0;
    bool created = false;
    // Times shown normally and brought to the top.
    uint32_t shownOnTop = 0;
    bool shownWithoutActivation = false;
    bool placedAtBottom = false;
    bool destroyed = false;
    intptr_t answer = 0;
};
std::vector<PanelRecord> panelLog();
void clearPanelLog();

class AboutDialog {
public:
    int64_t DoModal();
};

// A modal dialog ("qor.dialog.memo") showing a title and a multi-line text.
class MemoDialog {
public:
    void setTitle(const std::u16string& title) { title_ = title; }
    void setText(const std::u16string& text) { text_ = text; }
    int64_t DoModal();

private:
    std::u16string title_;
    std::u16string text_;
};

// The message log ("qor.dialog.messages"); the title is the caption when not
// empty. Shown modally, or made once as a modeless window over the host.
class MessageDialog {
public:
    void setMessages(std::vector<MessageEntry> messages) { messages_ = std::move(messages); }
    void addMessage(MessageEntry message) { messages_.push_back(std::move(message)); }
    void setTitle(const std::u16string& title) { title_ = title; }
    int64_t DoModal();

    // Makes the modeless window; false when it has one already.
    bool createModeless();
    bool hasWindow() const { return window_.has_value(); }
    // Shows the window normally and brings it to the top; nothing without one.
    void showOnTop();

private:
    std::u16string title_;
    std::vector<MessageEntry> messages_;
    std::optional<size_t> window_;  // its record
};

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
