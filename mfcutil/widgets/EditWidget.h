#pragma once
// The plain edit fields: EditWidget with a few text operations, and
// ContextMenuEditWidget, which hands a right click to its dialog as NM_RCLICK
// instead of letting the edit see it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class EditWidget : public platform::ui::CEdit {
public:
    std::u16string getText() const;
    void setText(std::u16string_view text);
    void clear();
    bool textEquals(std::u16string_view text) const;
    // A carriage return goes before every line feed; any selection is
    // removed once the text is in place (posted, not sent).
    void setMultilineText(std::u16string_view text);
    // EM_SETSEL, then EM_SCROLLCARET unless noScroll.
    void select(int32_t start, int32_t end, bool noScroll = false);
    void selectAll(bool noScroll = false);
    void selectNone(bool noScroll = false);
};

class ContextMenuEditWidget : public EditWidget {
protected:
    void OnRButtonDown(uint32_t flags, platform::ui::Point point);
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfcutil::widgets
