#pragma once
// A property sheet that can follow locale changes (from its initialisation
// until it closes) and sets its title, tab captions and control texts.

#include <cstdint>
#include <string_view>

#include "base/locale/LocaleListener.h"
#include "platform/ui/dialogs/PropertySheet.h"

namespace mfcutil::widgets {

class PropertySheetX : public platform::ui::CPropertySheet, public LocaleListener {
public:
    // The placeholder caption "Caption" and page 0 first; the derived sheet
    // sets the real title later.
    explicit PropertySheetX(platform::ui::CWnd* parent = nullptr);
    ~PropertySheetX() override;

    // Two predicates no sheet overrides so far.
    virtual bool isReserved() const;
    virtual bool isAvailable() const;
    // Re-applies the sheet's texts from the current locale; empty here.
    virtual void applyTexts();

    bool OnInitDialog() override;
    // The close step derived sheets call from their own close handlers.
    void OnClose();

    void setTitle(std::u16string_view text);
    // Nothing without a tab control.
    void setTabText(int32_t index, std::u16string_view text);
    void setItemText(int32_t id, std::u16string_view text);
    // The registered message's text in the current locale.
    void setItemText(int32_t id, uint32_t messageId);
};

}  // namespace mfcutil::widgets
