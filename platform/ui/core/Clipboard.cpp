/*
 * Keeps one text value for the whole process behind a mutex and lets one thread at a time change
 * it. A writer opens the board, empties it, sets text and closes it; each call takes the lock by
 * itself, and the recorded thread id carries the claim from one call to the next. Text is stored
 * only as UTF-16, and the narrow calls convert on the way in and out. Readers take the lock but
 * need no claim.
 */
#include "platform/ui/core/Clipboard.h"

#include <unicode/ustring.h>

#include <mutex>

#include "platform/os/SystemError.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui {

namespace {

struct Board {
    std::mutex lock;
    // Id of the thread that has the board open, 0 when nobody has; the mutex itself is released
    // between calls.
    uint32_t openedBy = 0;
    WindowHandle opener = nullptr;
    WindowHandle owner = nullptr;
    std::optional<std::u16string> text;
};

Board& board() {
    // Never deleted, so calls made during static destruction still find it.
    static Board* b = new Board;
    return *b;
}

// UTF-16 to UTF-8 and back; what does not convert becomes U+FFFD.
std::string toUtf8(std::u16string_view text) {
    // Three bytes a unit is the worst case; a surrogate pair needs four bytes for its two units.
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

bool openedHere(Board& b) {
    if (b.openedBy != detail::currentThread()) {
        setLastError(kErrorClipboardNotOpen);
        return false;
    }
    return true;
}

}  // namespace

bool openClipboard(WindowHandle owner) {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    // The same thread may open again: the new window replaces the opener, and since opens are not
    // counted, one close releases all.
    if (b.openedBy != 0 && b.openedBy != detail::currentThread()) {
        setLastError(kErrorAccessDenied);
        return false;
    }
    b.openedBy = detail::currentThread();
    b.opener = owner;
    return true;
}

bool closeClipboard() {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    if (!openedHere(b)) {
        return false;
    }
    b.openedBy = 0;
    b.opener = nullptr;
    return true;
}

bool emptyClipboard() {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    if (!openedHere(b)) {
        return false;
    }
    b.text.reset();
    b.owner = b.opener;
    return true;
}

bool setClipboardText(std::u16string_view text) {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    if (!openedHere(b)) {
        return false;
    }
    // The text ends at its first terminating zero, as a text block would.
    b.text = std::u16string(text.substr(0, text.find(u'\0')));
    return true;
}

bool setClipboardAnsiText(std::string_view text) {
    // No lock is taken here, because setClipboardText locks the non-recursive mutex itself.
    return setClipboardText(fromUtf8(text.substr(0, text.find('\0'))));
}

std::optional<std::u16string> getClipboardText() {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.text;
}

std::optional<std::string> getClipboardAnsiText() {
    std::optional<std::u16string> text = getClipboardText();
    if (!text) {
        return std::nullopt;
    }
    return toUtf8(*text);
}

bool isClipboardFormatAvailable(uint32_t format) {
    return (format == CF_TEXT || format == CF_UNICODETEXT) && getClipboardText().has_value();
}

WindowHandle getClipboardOwner() {
    Board& b = board();
    std::lock_guard<std::mutex> guard(b.lock);
    // The owner outlives closeClipboard, so its window may be gone by now.
    return isWindow(b.owner) ? b.owner : nullptr;
}

}  // namespace platform::ui
