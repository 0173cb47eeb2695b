#include "qor/ui/sheet/ParametersPropertySheet.h"

#include <algorithm>

#include "base/Exception.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/Dialog.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"

namespace {

// The section keys of the pages, in their order on the sheet; the generation
// page comes first and only in the generation mode.
constexpr const char16_t* GENERATION_PAGE = u"generation";
constexpr const char16_t* PAGES[] = {u"tool",  u"holder",   u"surface",      u"strategy",
                                     u"cycle", u"geometry", u"rest material"};

}  // namespace

// The sheet's window: OK and Cancel end it as a dialog does, Generate with
// its own id; the generate button shows only when the sheet asks for it.
class ParametersPropertySheet::Window final : public platform::ui::CDialog {
public:
    explicit Window(bool showGenerate)
        : platform::ui::CDialog(std::u16string_view(TEMPLATE_NAME)), showGenerate_(showGenerate) {}

    bool OnInitDialog() override {
        platform::ui::CDialog::OnInitDialog();
        if (platform::ui::WindowHandle generate = platform::ui::getDlgItem(m_hWnd, GENERATE_BUTTON)) {
            platform::ui::showWindow(generate, showGenerate_ ? platform::ui::SW_SHOW : platform::ui::SW_HIDE);
        }
        return true;
    }

private:
    void onGenerate() { EndDialog(RESULT_GENERATE); }

    bool showGenerate_;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParametersPropertySheet::Window, platform::ui::CDialog)
ON_BN_CLICKED(ParametersPropertySheet::GENERATE_BUTTON, &ParametersPropertySheet::Window::onGenerate)
END_MESSAGE_MAP()

ParametersPropertySheet::ParametersPropertySheet(const Document* document,
                                                 const mastercam::Operation& operation,
                                                 const Parameters& parameters, int32_t mode,
                                                 bool /*modeless*/, void* /*parent*/)
    : operationId_(operation.getId()),
      mode_(mode),
      parameters_(std::make_unique<Parameters>(parameters)),
      toolSlot_(parameters.toolSlot) {
    if (document == nullptr) {
        throw NullPointerException();
    }
}

ParametersPropertySheet::~ParametersPropertySheet() = default;

void ParametersPropertySheet::setShowGenerationButton(bool show) { showGenerationButton_ = show; }

void ParametersPropertySheet::setDialogPageName(const std::u16string& page) { page_ = page; }

std::u16string ParametersPropertySheet::getDialogPageName() const {
    if (std::find(pages_.begin(), pages_.end(), page_) != pages_.end()) {
        return page_;
    }
    return pages_.empty() ? std::u16string() : pages_.front();
}

void ParametersPropertySheet::prepare() {
    pages_.clear();
    if (mode_ == MODE_GENERATION) {
        pages_.emplace_back(GENERATION_PAGE);
    }
    pages_.insert(pages_.end(), std::begin(PAGES), std::end(PAGES));
}

intptr_t ParametersPropertySheet::DoModal() {
    window_ = std::make_unique<Window>(showGenerationButton_);
    struct Reset {
        std::unique_ptr<Window>& window;
        ~Reset() { window.reset(); }
    } reset{window_};
    const intptr_t result = window_->DoModal();
    if (result == RESULT_OK || (result == RESULT_GENERATE && showGenerationButton_)) {
        return result;
    }
    return RESULT_CANCEL;
}

void ParametersPropertySheet::close() {
    if (isOpen()) {
        window_->EndDialog(RESULT_CANCEL);
    }
}

bool ParametersPropertySheet::isOpen() const { return window_ != nullptr && window_->m_hWnd != nullptr; }

void ParametersPropertySheet::raise() {
    if (isOpen()) {
        window_->ShowWindow(platform::ui::SW_SHOWNORMAL);
        platform::ui::setWindowPos(window_->m_hWnd, platform::ui::kTop, 0, 0, 0, 0,
                                   platform::ui::SWP_NOMOVE | platform::ui::SWP_NOSIZE);
    }
}

void ParametersPropertySheet::getParameters(Parameters& out) const { out = *parameters_; }

void ParametersPropertySheet::getHolder(HolderSpecification& out) const { out = holder_; }

Parameters& ParametersPropertySheet::editParameters() { return *parameters_; }

void ParametersPropertySheet::selectPage(const std::u16string& page) { page_ = page; }

void ParametersPropertySheet::chooseHolder(const HolderSpecification& holder) {
    holder_ = holder;
    holderModified_ = true;
}

void ParametersPropertySheet::addInformationMessage(const std::u16string& text) {
    messages_.push_back({MessageLine::INFORMATION, text});
}

void ParametersPropertySheet::addErrorMessage(const std::u16string& text) {
    messages_.push_back({MessageLine::ERROR, text});
}

void ParametersPropertySheet::addWarningMessage(const std::u16string& text) {
    messages_.push_back({MessageLine::WARNING, text});
}

void ParametersPropertySheet::addHintMessage(const std::u16string& text) {
    messages_.push_back({MessageLine::HINT, text});
}

void ParametersPropertySheet::onGenerationCompleted() {
    generationCompleted_ = true;
    if (isOpen()) {
        platform::ui::postMessage(window_->m_hWnd, platform::ui::WM_COMMAND, GENERATION_COMPLETED, 0);
    }
}
