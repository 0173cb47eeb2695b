#pragma once
// Moving values between a dialog's controls and its members: DoDataExchange
// lists the bindings once, UpdateData(false) fills the controls and
// UpdateData(true) reads them back, failing on the first value that does
// not read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"
#include "platform/ui/dialogs/TemplateCheck.h"

namespace platform::ui {

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate);

    bool m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control of the id; fails the exchange when the dialog has none.
    WindowHandle PrepareCtrl(int32_t id);
    // Ends the exchange as failed, the focus on the last prepared control.
    [[noreturn]] void Fail();

    // With bindings to collect, the exchange only notes what each DDX
    // function binds (DDX functions call this first and return on true).
    bool Collect(int32_t id, const char* className);
    std::vector<TemplateBinding>* m_bindings = nullptr;

private:
    WindowHandle lastControl_ = nullptr;
};

// What Fail throws; UpdateData catches it.
struct DataExchangeFailure {};

// Binds a control object to the control of the id (subclassing it once).
void DDX_Control(CDataExchange* exchange, int32_t id, CWnd& control);
void DDX_Text(CDataExchange* exchange, int32_t id, std::u16string& value);
// A whole number in the control's text; anything else fails the exchange.
void DDX_Text(CDataExchange* exchange, int32_t id, int& value);
// A check box's state (BST_*).
void DDX_Check(CDataExchange* exchange, int32_t id, int& value);
// The index of the checked button of the radio group starting at `id`, -1 for none.
void DDX_Radio(CDataExchange* exchange, int32_t id, int& value);

}  // namespace platform::ui
