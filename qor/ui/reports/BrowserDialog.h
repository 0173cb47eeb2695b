#pragma once
// The add-in's window that shows one web page or local HTML file (the toolpath
// analysis report, the first-run page): a resizable frame whose browser fills
// the whole client area. No buttons, no tooltips of its own; the close box or
// Escape end it as cancelled. Nothing of it is kept between openings.

#include <chrono>
#include <cstdint>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"

namespace panels {

class BrowserDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.browser";
    static constexpr int32_t BROWSER = 1297;

    explicit BrowserDialog(platform::ui::CWnd* parent = nullptr);

    // Set before DoModal: the window title (kept as given on a locale change)
    // and the address shown; and how long the page with all it refers to may
    // take to arrive (the interface thread waits no longer).
    std::u16string title;
    std::u16string url;
    std::chrono::milliseconds pageDeadline{5000};

    bool OnInitDialog() override;
    // The title is the caller's: nothing to translate.
    void applyTexts() override {}

protected:
    void OnSize(uint32_t type, int32_t cx, int32_t cy);

    DECLARE_MESSAGE_MAP()

private:
    // The browser over the whole client area.
    void fillClient();
};

}  // namespace panels
