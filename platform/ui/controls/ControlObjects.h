#pragma once
// Window objects over the standard controls: edit, button, combo box, label,
// up-down, progress bar and slider. Each is bound to a template's control by
// subclassing (DDX_Control) and forwards its calls as the control's messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/core/Wnd.h"

namespace platform::ui {

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    void SetSel(int32_t start, int32_t end, bool noScroll = false);
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    int32_t GetCheck() const;
    void SetCheck(int32_t check);
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    // The index the text got, or -1.
    int32_t AddString(std::u16string_view text);
    void ResetContent();
    int32_t GetCount() const;
    int32_t GetCurSel() const;
    int32_t SetCurSel(int32_t index);
    // The entry's text; empty for an index outside the list.
    std::u16string GetLBText(int32_t index) const;
    int32_t SetDroppedWidth(int32_t width);
    int32_t GetDroppedWidth() const;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)

public:
    CWnd* GetBuddy() const;
    int32_t SetPos(int32_t position);
    int32_t GetPos() const;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

public:
    int32_t SetPos(int32_t position);
    int32_t GetPos() const;
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)

public:
    int32_t GetPos() const;
    void SetPos(int32_t position);
};

}  // namespace platform::ui
