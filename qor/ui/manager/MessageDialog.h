#pragma once
// A resizable window showing a list of messages as a coloured, read-only log:
// each line carries its kind's prefix and the kind's format from the
// preferences, read when the line is written. Shown modally (the main menu's
// log) or as the process's modeless message window.

#include <cstdint>
#include <string>
#include <vector>

#include "base/MessageQueue.h"
#include "mfcutil/widgets/ApplicationDialog.h"

namespace panels {

class MessageDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.messages";
    static constexpr int32_t LOG = 1041;
    // The commands of the log's context menu.
    static constexpr uint32_t COPY = 1;
    static constexpr uint32_t SELECT_ALL = 2;
    static constexpr uint32_t CLEAR_ALL = 3;
    // The kind of a line in bold black without a prefix (a heading).
    static constexpr int32_t PLAIN = 5;

    explicit MessageDialog(platform::ui::CWnd* parent = nullptr);

    // The messages a window created afterwards shows, in order; kinds above
    // PLAIN are left out.
    void setMessages(const std::vector<QueuedMessage>& messages);
    // The caption of a window created afterwards; empty keeps the template's.
    // (The window's own caption is set through Dialog::setTitle.)
    void setTitle(const std::u16string& title);

    // Append one line to the log of the window, which must exist; the stored
    // list is not changed.
    void addInformationMessage(const std::u16string& text);
    void addErrorMessage(const std::u16string& text);
    void addWarningMessage(const std::u16string& text);
    void addHintMessage(const std::u16string& text);
    void addDebugMessage(const std::u16string& text);
    void addPlainMessage(const std::u16string& text);
    // The operation of the message's kind; nothing for an unknown kind.
    void addMessage(const QueuedMessage& message);

    bool hasWindow() const { return m_hWnd != nullptr; }
    // Shows the window normally and brings it to the top; nothing without one.
    void showOnTop();

    bool OnInitDialog() override;
    // The log's lines are not translated again when the locale changes.
    void applyTexts() override {}

protected:
    void OnSize(uint32_t type, int32_t width, int32_t height);
    void onLogMessageFilter(platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    void appendKind(int32_t kind, const std::u16string& text);
    void fitLog();

    std::vector<QueuedMessage> messages_;
    std::u16string title_;
};

}  // namespace panels
