#pragma once
// The pages of the preferences dialog. Each page is a child dialog laid over
// the dialog's placeholder and edits the dialog's working copy of the options
// at once, without checks: a check box when it is clicked, a drop-down list
// when its selection changes, a text field when it loses the focus. A "..."
// button beside a folder field puts the chosen folder into the field, which
// stores it when it loses the focus.
//
// A page is described by its table of controls; the pages with more than
// fields, checks and lists add what they need to the common mechanism.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qor/Options.h"
#include "qor/ui/ToolTipDialog.h"

class OptionsPage : public ToolTipDialog {
public:
    // One control of a page's template and what it shows.
    struct Control {
        enum class Kind {
            LABEL,           // a label or a group: a text only
            CHECK,           // `flag`
            INVERTED_CHECK,  // checked when `flag` is false
            COMBO,           // `number` is the selected index
            TEXT,            // `string`
            FOLDER_BUTTON,   // chooses a folder for the text field `field`
            OTHER,           // bound and handled by the page itself
        };
        int32_t id = 0;
        Kind kind = Kind::LABEL;
        // Set from the current locale; null leaves the template's text.
        const Message* text = nullptr;
        const Message* toolTip = nullptr;
        bool Options::Values::*flag = nullptr;
        uint32_t Options::Values::*number = nullptr;
        std::u16string Options::Values::*string = nullptr;
        // A drop-down list's entries, in the order of their indices.
        std::vector<const Message*> items = {};
        // A "..." button's text field, inside whose right edge it sits.
        int32_t field = 0;
        // A folder button's dialog title.
        const Message* title = nullptr;
    };

    OptionsPage(std::u16string_view templateName, std::vector<Control> controls);
    ~OptionsPage() override;

    // The working copy the page edits; the preferences dialog sets it.
    void setOptions(Options::Values* options) { options_ = options; }

    bool OnInitDialog() override;
    // The texts of the table, the drop-down lists refilled with their
    // selections kept, then the working copy in every control.
    void applyTexts() override;
    // The working copy in every control.
    virtual void updateControls();

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    const Message* toolTipOf(int32_t controlId) const override;

    const Control* findControl(int32_t id) const;
    // Binds a widget of the page's own to a control of the template.
    void bindWidget(int32_t id, std::unique_ptr<platform::ui::CWnd> widget);
    template <class Widget>
    Widget& widget(int32_t id) {
        return static_cast<Widget&>(*widgetOf(id));
    }
    // Sets the texts of the table and refills the drop-down lists.
    void applyControlTexts();
    // A notification of a control of kind OTHER (BN_CLICKED, EN_KILLFOCUS, EN_CHANGE).
    virtual void onOtherControl(int32_t id, uint32_t code);
    // After a control stored its value in the working copy.
    virtual void controlStored(int32_t id);

    Options::Values* options_ = nullptr;

private:
    platform::ui::CWnd* widgetOf(int32_t id) const;
    void onClicked(uint32_t id);
    void onSelectionChanged(uint32_t id);
    void onFocusLost(uint32_t id);
    void onTextChanged(uint32_t id);
    void chooseFolder(const Control& button);

    std::vector<Control> controls_;
    std::vector<std::pair<int32_t, std::unique_ptr<platform::ui::CWnd>>> widgets_;

    DECLARE_MESSAGE_MAP()
};

class UserInterfaceOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.user-interface-page";
    UserInterfaceOptionsDialog();
};

// Message kinds: whether warnings count as errors, whether hints show, and
// the colour each kind is written in, shown on a sample and chosen with "...".
class MessageOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.message-page";
    MessageOptionsDialog();

    // The texts and the sample texts; the colours come with updateControls.
    void applyTexts() override;
    void updateControls() override;

protected:
    void onOtherControl(int32_t id, uint32_t code) override;

private:
    // The colour dialog's custom colours, kept for the life of the page.
    std::array<uint32_t, 16> customColours_;
};

// The external editor, typed or chosen with "...".
class ExternalOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.external-page";
    ExternalOptionsDialog();

protected:
    void onOtherControl(int32_t id, uint32_t code) override;

private:
    void chooseEditor();
};

// Intermediate files and folders, with the add-in's and the host's
// installation folders shown read-only.
class FileOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.files-page";
    FileOptionsDialog();

    void applyTexts() override;

private:
    // Read when the page is made; empty when no setting names the add-in's folder.
    std::u16string installationFolder_;
    std::u16string hostFolder_;
};

class UpdatesOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.updates-page";
    UpdatesOptionsDialog();
};

// The kernel folders of beta mode.
class BetaOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.beta-page";
    BetaOptionsDialog();
};
