/*
 * Checks a dialog template against the rules its dialog code relies on and gives back one text for
 * each breach, leaving the template as it is. It makes four passes: repeated ids, bindings,
 * neighbouring controls, then controls covered by earlier ones, so faults come in that order and
 * not by line. A breach does not end the check. The small helpers classify a single control or a
 * pair by class name, style bits and rectangle, and keep no state between calls.
 */
#include "platform/ui/dialogs/TemplateCheck.h"

#include <algorithm>
#include <set>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

namespace {

// Anything outside ASCII becomes '?', one for each UTF-16 unit, so a surrogate pair gives two. The
// result is for messages only and cannot be turned back into the text.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

bool isRadio(const DialogControlTemplate& control) {
    // The button kind is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    const uint32_t kind = control.style & BS_TYPEMASK;
    return control.className == u"Button" && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

bool shown(const DialogControlTemplate& control) { return (control.style & WS_VISIBLE) != 0; }

bool isGroupBox(const DialogControlTemplate& control) {
    return control.className == u"Button" && (control.style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool isAlignedUpDown(const DialogControlTemplate& control) {
    return control.className == u"msctls_updown32" && (control.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0;
}

// Where the control stands once made, in pixels.
Rect placeOf(const DialogControlTemplate& control) {
    Rect r = dialogUnitsToPixels({control.x, control.y, control.x + control.cx, control.y + control.cy});
    // The low two bits hold the combo box kind. A simple combo box, whose list is always open,
    // keeps its full template height.
    const uint32_t kind = control.style & 0x3;
    if (control.className == u"ComboBox" && (kind == CBS_DROPDOWN || kind == CBS_DROPDOWNLIST)) {
        r.bottom = r.top + kComboLineHeight;
    }
    return r;
}

std::string nameOf(const DialogControlTemplate& control) {
    const std::string kind = narrow(control.className);
    // Controls with IDC_STATIC share that id, so the id would not tell them apart; their text is
    // quoted instead, as in Static "Name:", against Edit 1005 for the others.
    return control.id != IDC_STATIC ? kind + " " + std::to_string(control.id)
                                    : kind + " \"" + narrow(control.text) + "\"";
}

// The narrow left field of a pair: an edit on the same row, ending left of
// the other field.
bool isPercentFieldOf(const DialogControlTemplate& left, const DialogControlTemplate& field) {
    // The row test asks for a real vertical overlap: fields at y 20 and y 24, both 12 high, share
    // a row, while fields at y 20 and y 32 only touch and do not.
    return left.className == u"Edit" && left.x + left.cx <= field.x && left.y < field.y + field.cy &&
           field.y < left.y + left.cy;
}

}  // namespace

bool isEmbeddedButton(const DialogControlTemplate& edit, const DialogControlTemplate& button) {
    // Both right ends must match exactly in dialog units: an edit at x 10, 100 wide, and a button
    // at x 96, 14 wide, both end at 110. Declaration order is not tested here, so the caller must
    // pass neighbours.
    const uint32_t kind = button.style & BS_TYPEMASK;
    return edit.className == u"Edit" && button.className == u"Button" &&
           (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) && button.x + button.cx == edit.x + edit.cx &&
           button.x > edit.x && button.y >= edit.y && button.y + button.cy <= edit.y + edit.cy;
}

std::vector<std::string> checkDialogTemplate(const DialogTemplate& dialog,
                                             std::span<const TemplateBinding> bindings,
                                             std::span<const std::string_view> sortedIntClasses) {
    std::vector<std::string> faults;
    const std::string where =
        dialog.source + " (" + (dialog.name.empty() ? std::to_string(dialog.id) : narrow(dialog.name)) + ")";
    // A null control leaves out the line number, for faults that belong to the template as a
    // whole, such as a binding whose id has no control.
    auto fault = [&](const DialogControlTemplate* control, const std::string& what) {
        faults.push_back(where + (control != nullptr ? ":" + std::to_string(control->line) : "") + ": " +
                         what);
    };
    const auto& controls = dialog.controls;

    std::set<int32_t> seen;
    for (const DialogControlTemplate& control : controls) {
        // The IDC_STATIC test comes first so that id never enters the set. An id used three times
        // is reported twice, at its second and third controls.
        if (control.id != IDC_STATIC && !seen.insert(control.id).second) {
            fault(&control, "id " + std::to_string(control.id) + " is used twice");
        }
    }
    for (const TemplateBinding& binding : bindings) {
        const DialogControlTemplate* control = dialog.findControl(binding.id);
        if (control == nullptr) {
            fault(nullptr,
                  binding.className + " binds id " + std::to_string(binding.id) + ", which is not there");
            continue;
        }
        const bool sortedInt = std::find(sortedIntClasses.begin(), sortedIntClasses.end(),
                                         binding.className) != sortedIntClasses.end();
        if (sortedInt && control->className == u"ComboBox" && (control->style & CBS_SORT) != 0) {
            fault(control, "combo box " + std::to_string(binding.id) + " sorts, but " + binding.className +
                               " keeps its own order");
        }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControlTemplate& control = controls[i];
        const DialogControlTemplate* next = i + 1 < controls.size() ? &controls[i + 1] : nullptr;
        const DialogControlTemplate* previous = i > 0 ? &controls[i - 1] : nullptr;
        // A label that ends the template has nothing to name and is a fault too. Static text
        // without a mnemonic may stand anywhere.
        if (control.className == u"Static" && mnemonicOf(control.text) != 0 &&
            (next == nullptr || next->className == u"Static")) {
            fault(&control, "label \"" + narrow(control.text) + "\" is not just before the control it names");
        }
        // Hiding an up-down hides its edit and the control before that: the
        // edit's label, or the percent field of a pair standing left of it.
        if (control.className == u"msctls_updown32") {
            // The index is unsigned, so i - 2 is taken only from the third control on; for the
            // second it would wrap round.
            const DialogControlTemplate* before = i > 1 ? &controls[i - 2] : nullptr;
            if (previous == nullptr || previous->className != u"Edit") {
                fault(&control, "up-down " + std::to_string(control.id) + " does not follow an edit");
            } else if (before == nullptr ||
                       (before->className != u"Static" && !isPercentFieldOf(*before, *previous))) {
                fault(&control, "the edit before up-down " + std::to_string(control.id) +
                                    " has neither a label nor the left field of its pair before it");
            }
        }
        // A run of radio buttons ends at the first control of another kind. With radios at 3, 4
        // and 5, this test asks WS_GROUP of 3, and the next one asks it of 6.
        if (isRadio(control) && (previous == nullptr || !isRadio(*previous)) &&
            (control.style & WS_GROUP) == 0) {
            fault(&control,
                  "radio button " + std::to_string(control.id) + " starts a group without WS_GROUP");
        }
        // The fault is reported on the following control, because that is the line where the style
        // has to be added. A run that ends the template needs nothing after it.
        if (isRadio(control) && next != nullptr && !isRadio(*next) && (next->style & WS_GROUP) == 0) {
            fault(next, "the control after the radio group of " + std::to_string(control.id) +
                            " does not start a group (WS_GROUP)");
        }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControlTemplate& control = controls[i];
        if (!shown(control) || isGroupBox(control) || isAlignedUpDown(control)) {
            continue;
        }
        const Rect place = placeOf(control);
        const Point centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        // Looking only at earlier controls keeps each pair to one test, with the earlier one taken
        // as the one on top.
        for (size_t j = 0; j < i; ++j) {
            const DialogControlTemplate& above = controls[j];
            // Only the edit directly before the button is passed over; the loop goes on, so any
            // other control covering the button is still found.
            if (j + 1 == i && isEmbeddedButton(above, control)) {
                continue;
            }
            if (shown(above) && !isGroupBox(above) && placeOf(above).contains(centre)) {
                fault(&control, nameOf(control) + " lies under " + nameOf(above) + ", which covers it");
                // One covering control is enough, so a control gets at most one fault from this
                // pass.
                break;
            }
        }
    }
    return faults;
}

}  // namespace platform::ui
