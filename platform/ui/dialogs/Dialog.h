#pragma once
// Dialogs made from templates found through the resource chain (Resources.h):
// run modally (DoModal) as a step of the thread's interaction script, or
// modeless (Create). OK runs UpdateData and ends with IDOK; Cancel ends with
// IDCANCEL; the dialog keys work through PreTranslateMessage.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/TemplateCheck.h"

namespace platform::ui {

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    explicit CDialog(uint32_t templateId, CWnd* parent = nullptr);
    // Template names compare without regard to ASCII case.
    explicit CDialog(std::u16string_view templateName, CWnd* parent = nullptr);

    // Creates, shows and runs the dialog until it ends; its result (IDOK,
    // IDCANCEL, or what EndDialog was given), or -1 when the template is
    // missing or a control could not be made.
    virtual intptr_t DoModal();
    // A modeless dialog; shown when the template asks for WS_VISIBLE.
    using CWnd::Create;
    bool Create(uint32_t templateId, CWnd* parent = nullptr);
    bool Create(std::u16string_view templateName, CWnd* parent = nullptr);
    void EndDialog(intptr_t result);
    // -1 while a modal run goes on, then its result.
    intptr_t GetModalResult() const { return modalResult_; }

    virtual bool OnInitDialog();
    // False, leaving the focus on the control at fault, when an exchange fails.
    bool UpdateData(bool saveAndValidate = true);
    void MapDialogRect(Rect& rect) const;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control) const;
    void SetDefID(int32_t id);
    int32_t GetDefID() const;

    bool PreTranslateMessage(Message& message) override;

    // The controls DoDataExchange binds, found without a window.
    std::vector<TemplateBinding> CollectBindings();
    const std::u16string& TemplateName() const { return templateName_; }
    uint32_t TemplateId() const { return templateId_; }

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* exchange);
    LResult HandleInitDialog(WParam wParam, LParam lParam);

    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    bool createFromTemplate();

    std::u16string templateName_;
    uint32_t templateId_ = 0;
    intptr_t modalResult_ = -1;
};

}  // namespace platform::ui
