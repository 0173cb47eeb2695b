#pragma once
// The parameters sheet of an operation as the entries open it: made on a copy
// of the operation's set, shown modally over the host, and read back once it
// closed. Its pages are not built yet: the sheet is a modal dialog of the UI
// layer (template "qor.dialog.parameters") with the buttons OK, Cancel and
// Generate, answered by the person, by a test's or the host program's
// interaction script, and its edits are made through the members below that
// stand for what the pages will do. The entries use only the sheet's own
// interface, so the full sheet replaces this one without changing them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/tools/HolderSpecification.h"

class Document;
class Parameters;

namespace mastercam {
class Operation;
}

class ParametersPropertySheet final : public RegenerationMessageTarget {
public:
    // The dialog template; the name an interaction script expects.
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.parameters";
    // Modes and results.
    static constexpr int32_t MODE_EDIT = 0;
    static constexpr int32_t MODE_GENERATION = 2;
    static constexpr intptr_t RESULT_OK = 1;
    static constexpr intptr_t RESULT_CANCEL = 2;
    static constexpr intptr_t RESULT_GENERATE = 3;
    // The generate button, which ends the dialog with RESULT_GENERATE.
    static constexpr int32_t GENERATE_BUTTON = 3;
    // The command a finished regeneration posts to the sheet.
    static constexpr uint32_t GENERATION_COMPLETED = 17026;

    // Works on its own copy of `parameters`; throws NullPointerException
    // without a document.
    ParametersPropertySheet(const Document* document, const mastercam::Operation& operation,
                            const Parameters& parameters, int32_t mode, bool modeless, void* parent);
    ~ParametersPropertySheet();
    ParametersPropertySheet(const ParametersPropertySheet&) = delete;
    ParametersPropertySheet& operator=(const ParametersPropertySheet&) = delete;

    void setShowGenerationButton(bool show);
    bool getShowGenerationButton() const { return showGenerationButton_; }
    // The section key of the page to open on, and of the page active now.
    void setDialogPageName(const std::u16string& page);
    std::u16string getDialogPageName() const;
    // Adds the pages; the sheet opens on the page named before, else the first.
    void prepare();
    const std::vector<std::u16string>& getPageNames() const { return pages_; }

    // RESULT_OK, RESULT_GENERATE, or RESULT_CANCEL (also when the dialog
    // could not be shown).
    intptr_t DoModal();
    // Ends a modal run as a cancel; nothing when none runs.
    void close();
    bool isOpen() const;
    // Shows the open sheet normally and brings it to the top; nothing when
    // the sheet has no window.
    void raise();

    uint32_t getOperationId() const { return operationId_; }
    int32_t getMode() const { return mode_; }
    void getParameters(Parameters& out) const;
    void getHolder(HolderSpecification& out) const;
    // The slot chosen on the tool page; 0 for none.
    uint32_t getToolSlot() const { return toolSlot_; }
    bool isGeometryModified() const { return geometryModified_; }
    bool isHolderModified() const { return holderModified_; }

    // What the pages edit.
    Parameters& editParameters();
    void selectPage(const std::u16string& page);
    void selectToolSlot(uint32_t slot) { toolSlot_ = slot; }
    void chooseHolder(const HolderSpecification& holder);
    void setGeometryModified() { geometryModified_ = true; }

    // The message list of the generation page: each line with its kind.
    struct MessageLine {
        enum Kind { INFORMATION, ERROR, WARNING, HINT } kind;
        std::u16string text;
    };
    void addInformationMessage(const std::u16string& text) override;
    void addErrorMessage(const std::u16string& text) override;
    void addWarningMessage(const std::u16string& text) override;
    void addHintMessage(const std::u16string& text) override;
    void onGenerationCompleted() override;
    const std::vector<MessageLine>& getMessages() const { return messages_; }
    bool isGenerationCompleted() const { return generationCompleted_; }

private:
    class Window;

    uint32_t operationId_;
    int32_t mode_;
    std::unique_ptr<Parameters> parameters_;
    std::unique_ptr<Window> window_;
    std::vector<std::u16string> pages_;
    std::u16string page_;
    std::vector<MessageLine> messages_;
    HolderSpecification holder_;
    uint32_t toolSlot_ = 0;
    bool showGenerationButton_ = false;
    bool geometryModified_ = false;
    bool holderModified_ = false;
    bool generationCompleted_ = false;
};
