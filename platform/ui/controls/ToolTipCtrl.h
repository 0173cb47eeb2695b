#pragma once
// CToolTipCtrl: an object over a tooltip control (ToolTip.h) that a dialog
// keeps for itself, owned by the dialog's window.

#include <cstdint>
#include <string>

#include "platform/ui/core/Wnd.h"

namespace platform::ui {

struct ToolInfo;

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    CToolTipCtrl() = default;

    using CWnd::Create;
    // A popup tooltip owned by `parent` with the TTS_* style bits; false when
    // the object has a window already or the parent has none.
    bool Create(CWnd* parent, uint32_t style = 0);

    // A tool for the whole of `window` (id 0 and no rectangle) or for the
    // rectangle `id` of it; a text of LPSTR_TEXTCALLBACKW is asked of the
    // window each time. False when the tool is there already.
    // A rectangle needs an id other than 0.
    bool AddTool(CWnd* window, const char16_t* text, const Rect* rect = nullptr, uintptr_t id = 0);
    void DelTool(CWnd* window, uintptr_t id = 0);
    void UpdateTipText(const char16_t* text, CWnd* window, uintptr_t id = 0);
    // The tool's text (up to 1023 characters); empty for an unknown tool.
    std::u16string GetText(CWnd* window, uintptr_t id = 0) const;
    int32_t GetToolCount() const;
    // Whether hovering shows the tips.
    void Activate(bool active);
    int32_t SetMaxTipWidth(int32_t width);
    void SetDelayTime(uint32_t which, int32_t milliseconds);
    int32_t GetDelayTime(uint32_t which) const;
    void RelayEvent(Message* message);

private:
    ToolInfo toolOf(CWnd* window, uintptr_t id) const;
};

}  // namespace platform::ui
