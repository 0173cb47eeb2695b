/*
 * Carries a window's placement between the window, a record in memory and one line of text in the
 * registry. On the way out, getWindowPlacement fills the record and storeWindowPlacement writes it
 * as corner, size and state word. On the way in, loadWindowPlacement parses the text with Reader
 * and applyWindowPlacement hands the record to the window. The record holds edges while the text
 * holds sizes, so both directions convert, using 64-bit sums and differences to catch or avoid
 * overflow.
 */
#include "mfcutil/widgets/WindowPlacementStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "base/system/Registry.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr char16_t kGeometryValue[] = u"geometry";
constexpr size_t kLongestWord = 15;

// A cursor over the value that stops for good at the first mismatch.
class Reader {
public:
    // Keeps a reference, so the string must outlive the reader; a temporary would leave it
    // dangling.
    explicit Reader(const std::u16string& text) : text_(text) {}

    bool literal(std::u16string_view part) {
        // The cursor moves only on a match and never passes the end of the text, which compare
        // needs in order not to throw.
        if (text_.compare(at_, part.size(), part) != 0) {
            return false;
        }
        at_ += part.size();
        return true;
    }
    // Decimal digits with an optional sign (for signed values) that fit `T`.
    template <class T>
    bool number(T& value) {
        bool negative = false;
        size_t i = at_;
        if (std::numeric_limits<T>::is_signed && i < text_.size() && (text_[i] == u'-' || text_[i] == u'+')) {
            negative = text_[i] == u'-';
            ++i;
        }
        const size_t digits = i;
        int64_t magnitude = 0;
        while (i < text_.size() && text_[i] >= u'0' && text_[i] <= u'9') {
            magnitude = magnitude * 10 + (text_[i] - u'0');
            // Checked after each digit, so a long run of digits cannot overflow the 64-bit sum.
            // The limit is 2^32, and the exact range of T is tested below.
            if (magnitude > int64_t{std::numeric_limits<uint32_t>::max()} + 1) {
                return false;
            }
            ++i;
        }
        const int64_t signedValue = negative ? -magnitude : magnitude;
        // An unmoved index means there was no digit at all. For int32_t, "-2147483648" passes,
        // while the same digits without the sign are one too large.
        if (i == digits || signedValue < int64_t{std::numeric_limits<T>::min()} ||
            signedValue > int64_t{std::numeric_limits<T>::max()}) {
            return false;
        }
        // The value and the cursor change only on success, so a failed call leaves both as they
        // were.
        value = static_cast<T>(signedValue);
        at_ = i;
        return true;
    }
    // White space, then a word; empty when none or longer than allowed.
    std::u16string word() {
        while (at_ < text_.size() &&
               (text_[at_] == u' ' || text_[at_] == u'\t' || text_[at_] == u'\r' || text_[at_] == u'\n')) {
            ++at_;
        }
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] != u' ' && text_[at_] != u'\t' && text_[at_] != u'\r' &&
               text_[at_] != u'\n') {
            ++at_;
        }
        // An overlong word is still skipped, but answered as empty, which matches no state.
        return at_ - start <= kLongestWord ? text_.substr(start, at_ - start) : std::u16string();
    }

private:
    const std::u16string& text_;
    size_t at_ = 0;
};

}  // namespace

ui::WindowPlacement getWindowPlacement(ui::WindowHandle window) {
    ui::WindowPlacement placement;
    placement.showCommand = ui::SW_SHOWNORMAL;
    ui::getWindowPlacement(window, placement);
    return placement;
}

bool loadWindowPlacement(ui::WindowPlacement& placement, const RegistryKey& key) {
    const Validified<std::u16string> stored = key.getText(std::u16string(kGeometryValue));
    // A missing value becomes an empty text, which then fails at the first literal.
    const std::u16string text = stored.isValid() ? stored.getValue() : std::u16string();
    Reader reader(text);
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // The parts are read strictly in this order and the first failure ends the chain; even the
    // single blank after each comma must be there. The record is not touched until the whole chain
    // has passed.
    if (!(reader.literal(u"((") && reader.number(x) && reader.literal(u", ") && reader.number(y) &&
          reader.literal(u"), (") && reader.number(width) && reader.literal(u", ") &&
          reader.number(height))) {
        return false;
    }
    // The corner plus the size must stay a rectangle of this system's coordinates.
    const int64_t right = int64_t{x} + width;
    const int64_t bottom = int64_t{y} + height;
    // A corner x of 2147483000 with width 1000 gives 2147484000, above the largest int32_t, and is
    // refused before the narrowing casts.
    if (right > std::numeric_limits<int32_t>::max() || bottom > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    std::u16string word;
    if (reader.literal(u"))")) {
        word = reader.word();
    }
    if (width != 0 && height != 0) {
        placement.normalPosition = {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    } else {
        placement.normalPosition = {x, y, x, y};
    }
    if (word == u"max") {
        placement.showCommand = ui::SW_SHOWMAXIMIZED;
    } else if (word == u"min") {
        placement.showCommand = ui::SW_MINIMIZE;
    }
    return true;
}

bool storeWindowPlacement(const ui::WindowPlacement& placement, RegistryKey& key) {
    const ui::Rect& r = placement.normalPosition;
    // An inverted rectangle is as empty as a zero-sized one.
    if (r.right <= r.left || r.bottom <= r.top) {
        return false;
    }
    // The leading blank separates the word from the brackets and is skipped by Reader::word on
    // loading.
    const char16_t* state = placement.showCommand == ui::SW_SHOWMAXIMIZED ? u" max"
                            : placement.showCommand == ui::SW_MINIMIZE    ? u" min"
                                                                          : u"";
    // Decimal digits and the minus sign are plain ASCII, so widening them one by one gives correct
    // UTF-16.
    const auto text = [](int64_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    };
    // Edges 100, 50, 740, 530 of a maximized window become "((100, 50), (640, 480)) max". The
    // subtraction is done in 64 bits because edges of opposite sign can lie further apart than an
    // int32_t can hold.
    const std::u16string value = u"((" + text(r.left) + u", " + text(r.top) + u"), (" +
                                 text(int64_t{r.right} - r.left) + u", " + text(int64_t{r.bottom} - r.top) +
                                 u"))" + state;
    return key.setText(std::u16string(kGeometryValue), value) == 0;
}

bool applyWindowPlacement(const ui::WindowPlacement& placement, ui::WindowHandle window) {
    const ui::Rect& r = placement.normalPosition;
    const auto style = static_cast<uint32_t>(ui::getWindowLongPtr(window, ui::GWL_STYLE));
    // Without a sizing border the window's size is fixed by its design, so a stored size is not
    // forced on it.
    if (r.left < r.right && r.top < r.bottom && (style & ui::WS_THICKFRAME) != 0) {
        return ui::setWindowPlacement(window, placement);
    }
    ui::WindowPlacement current = getWindowPlacement(window);
    const int32_t width = current.normalPosition.width();
    const int32_t height = current.normalPosition.bottom - current.normalPosition.top;
    // The size comes from the window and the corner from the record: a 400 by 300 window with
    // stored corner (300, 200) gets 300, 200, 700, 500. Its current show command stays.
    current.normalPosition = {r.left, r.top, r.left + width, r.top + height};
    return ui::setWindowPlacement(window, current);
}

void setNormalRectangle(ui::WindowPlacement& placement, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) {
    placement.normalPosition = {left, top, right, bottom};
}

void centerOnScreen(ui::WindowPlacement& placement, int32_t width, int32_t height) {
    const int32_t screenWidth = ui::getSystemMetrics(ui::SM_CXSCREEN);
    const int32_t screenHeight = ui::getSystemMetrics(ui::SM_CYSCREEN);
    // Limiting the size first keeps the corner on the screen; a width of 2000 on a 1920 screen
    // would otherwise start at -40.
    width = std::min(width, screenWidth);
    height = std::min(height, screenHeight);
    // Each half is rounded down by itself: 1920 and 801 give 960 - 400 = 560.
    const int32_t left = screenWidth / 2 - width / 2;
    const int32_t top = screenHeight / 2 - height / 2;
    placement.normalPosition = {left, top, left + width, top + height};
}

}  // namespace mfcutil::widgets
