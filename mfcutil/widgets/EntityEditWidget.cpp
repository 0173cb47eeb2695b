/*
 * Turns a typed entry into a number when the field loses the focus, or asks the sheet to pick one
 * from the graphics. onKillFocus decides whether the page hears of the loss: false lets the notice
 * through, true stops it. The right-click handler builds a menu and feeds the chosen id through
 * OnCommand to runCommand, which edits, resets or picks. FocusComingBack is the state shared
 * between fields: while one of them is taking the focus back, the focus handler of the others
 * stays quiet.
 */
#include "mfcutil/widgets/EntityEditWidget.h"

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/Dialog.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "mfcutil/widgets/GraphicsPicker.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

Message PICK_X_TEXT("&X coordinate of point");
Message PICK_Y_TEXT("&Y coordinate of point");
Message PICK_Z_TEXT("&Z coordinate of point");
Message PICK_ARC_RADIUS_TEXT("&Radius of arc");
Message PICK_ARC_DIAMETER_TEXT("&Diameter of arc");
Message PICK_LENGTH_TEXT("&Length of entity");
Message PICK_DISTANCE_TEXT("&Distance between points");
Message BOUNDING_BOX_TEXT("&Bounding box");
Message PICK_MINIMUM_X_TEXT("&1 Minimum X coordinate");
Message PICK_MAXIMUM_X_TEXT("&2 Maximum X coordinate");
Message PICK_MINIMUM_Y_TEXT("&3 Minimum Y coordinate");
Message PICK_MAXIMUM_Y_TEXT("&4 Maximum Y coordinate");
Message PICK_MINIMUM_Z_TEXT("&5 Minimum Z coordinate");
Message PICK_MAXIMUM_Z_TEXT("&6 Maximum Z coordinate");
Message RESET_TEXT("&Reset to default");
Message UNDO_TEXT("&Undo");
Message CUT_TEXT("Cu&t");
Message COPY_TEXT("&Copy");
Message PASTE_TEXT("&Paste");
Message DELETE_TEXT("&Delete");
Message SELECT_ALL_TEXT("Select &all");

// The picking ids run from 16995 to 17008 with RESET_TO_DEFAULT, 17002, in their midst, so the
// range test has to leave that one out. A new id placed inside the range would count as picking.
bool isPickCommand(uint32_t command) {
    return command >= EntityEditWidget::PICK_X && command <= EntityEditWidget::PICK_MAXIMUM_Z &&
           command != EntityEditWidget::RESET_TO_DEFAULT;
}

// The picking command of a lone letter, or 0.
uint32_t letterCommand(const std::u16string& text) {
    // Only the bare letter counts; "x+1" or "x" with a space beside it is evaluated as an
    // expression instead.
    if (text.size() != 1) {
        return 0;
    }
    switch (text[0]) {
        case u'x':
        case u'X':
            return EntityEditWidget::PICK_X;
        case u'y':
        case u'Y':
            return EntityEditWidget::PICK_Y;
        case u'z':
        case u'Z':
            return EntityEditWidget::PICK_Z;
        default:
            return 0;
    }
}

void appendSeparator(ContextMenu& menu) { menu.AppendMenu(ui::MF_SEPARATOR); }

}  // namespace

// The _EX form of the reflected focus notice lets the handler's return value decide whether the
// parent gets it too; the plain form would always keep it from the page.
BEGIN_MESSAGE_MAP(EntityEditWidget, EditWidget)
ON_CONTROL_REFLECT_EX(platform::ui::EN_KILLFOCUS, &EntityEditWidget::onKillFocus)
ON_WM_RBUTTONDOWN()
ON_MESSAGE(platform::ui::WM_MENUSELECT, &EntityEditWidget::onMenuSelect)
ON_NOTIFY_REFLECT(platform::ui::NM_RCLICK, &EntityEditWidget::onRightClick)
END_MESSAGE_MAP()

std::optional<double> EntityEditWidget::getValue(double current) const {
    // The comparison is with the text of `current`, not with valueText_, so it holds even if
    // another value was shown last. Evaluating the text instead could lose digits that the
    // canonical text does not show.
    if (getText() == toText(current)) {
        return current;
    }
    if (const std::optional<double> value = evaluateExpression()) {
        return value;
    }
    return current;
}

std::optional<double> EntityEditWidget::evaluateExpression() const { return evaluateEntryNumber(getText()); }

void EntityEditWidget::setValue(double value) {
    // valueText_ is set even when there is no window yet; setText then does nothing, so the two
    // agree only once the field exists.
    valueText_ = toText(value);
    setText(valueText_);
}

void EntityEditWidget::setValue(std::optional<double> value) {
    if (value) {
        setValue(*value);
    } else {
        valueText_.clear();
        clear();
    }
}

bool EntityEditWidget::isReadOnly() const { return (GetStyle() & ui::ES_READONLY) != 0; }

// Climbs two levels, from the field to its page and on to the sheet. FromHandlePermanent finds
// only sheets that have a lasting C++ object, and that object must also be a GraphicsPicker;
// anything else throws, so a field with a pick target has to sit directly on a page of such a
// sheet.
void EntityEditWidget::pick(uint32_t command) {
    const ui::WindowHandle page = ui::getParent(m_hWnd);
    const ui::WindowHandle sheet = page != nullptr ? ui::getParent(page) : nullptr;
    auto* picker =
        sheet != nullptr ? dynamic_cast<GraphicsPicker*>(CWnd::FromHandlePermanent(sheet)) : nullptr;
    if (picker == nullptr) {
        throw NullPointerException();
    }
    picker->selectFromGraphics(command, pickTarget);
}

// The page hears of the focus loss (false) only after a good entry, and from
// a read-only field; not of one that a report in another field caused.
bool EntityEditWidget::onKillFocus() {
    // Taking the focus back makes the field that had it meanwhile lose it. Without this test that
    // field would evaluate its own entry and might report it, and two bad entries could send the
    // focus back and forth.
    if (FocusComingBack::now()) {
        return true;
    }
    if (isReadOnly()) {
        return false;
    }
    const std::u16string text = getText();
    // Without a pick target a lone "x" gets no special treatment and is evaluated like any other
    // entry.
    if (pickTarget != NO_TARGET) {
        if (const uint32_t command = letterCommand(text)) {
            // The letter stays until the page shows the picked value.
            FocusComingBack back;
            // The guard declared above has to cover both the pick and the setFocus after it, as
            // each can move the focus between fields.
            pick(command);
            ui::setFocus(m_hWnd);
            return true;
        }
    }
    const ExpressionOutcome outcome = evaluateFieldEntry(text, constraint);
    if (outcome.kind == ExpressionOutcome::ACCEPTED) {
        // Rewrites the entry in canonical form, so "2*3" is replaced by the text of 6.
        setValue(outcome.value);
        return false;
    }
    // Raised before the message box opens and held until the focus is back, because both steps
    // move the focus.
    FocusComingBack back;
    showErrorMessage(ui::getParent(m_hWnd), badEntryCaption(),
                     badEntryText(outcome, text, constraint, false, true));
    ui::setFocus(m_hWnd);
    return true;
}

void EntityEditWidget::OnRButtonDown(uint32_t, ui::Point) {
    ui::NotifyHeader header;
    header.windowFrom = m_hWnd;
    header.idFrom = static_cast<uintptr_t>(GetDlgCtrlID());
    header.code = ui::NM_RCLICK;
    // The notice goes first to the field itself and then to the page, both before the menu opens.
    // The base handler is not called, so the edit does not act on the press.
    SendMessage(ui::WM_NOTIFY, header.idFrom, reinterpret_cast<ui::LParam>(&header));
    CWnd* page = GetParent();
    if (page != nullptr) {
        page->SendMessage(ui::WM_NOTIFY, header.idFrom, reinterpret_cast<ui::LParam>(&header));
    }

    const auto length = static_cast<int32_t>(getText().size());
    uint32_t start = 0;
    uint32_t end = 0;
    SendMessage(ui::EM_GETSEL, reinterpret_cast<ui::WParam>(&start), reinterpret_cast<ui::LParam>(&end));
    const auto first = static_cast<int32_t>(start);
    const auto last = static_cast<int32_t>(end);
    // The end is exclusive: in "12.5" a selection of 0 to 4 covers everything, which disables
    // "Select all", while equal ends are only a caret, which disables cut, copy and delete.
    const bool selection = first >= 0 && last >= 0 && first < last;
    const bool allSelected = first == 0 && last == length;
    // Windows also offers CF_TEXT when only Unicode text was copied, so one test covers both.
    const bool clipboardText = ui::isClipboardFormatAvailable(ui::CF_TEXT);
    const bool writable = !isReadOnly();

    ContextMenu menu;
    menu.CreatePopupMenu();
    // A read-only field gets neither picking nor reset, only the edit commands, of which just copy
    // and select all can be enabled.
    if (writable) {
        if (pickTarget != NO_TARGET) {
            menu.appendItem(PICK_X, getMessageText(PICK_X_TEXT));
            menu.appendItem(PICK_Y, getMessageText(PICK_Y_TEXT));
            menu.appendItem(PICK_Z, getMessageText(PICK_Z_TEXT));
            menu.appendItem(PICK_ARC_RADIUS, getMessageText(PICK_ARC_RADIUS_TEXT));
            menu.appendItem(PICK_ARC_DIAMETER, getMessageText(PICK_ARC_DIAMETER_TEXT));
            menu.appendItem(PICK_LENGTH, getMessageText(PICK_LENGTH_TEXT));
            menu.appendItem(PICK_DISTANCE, getMessageText(PICK_DISTANCE_TEXT));
            ContextMenu box;
            box.CreatePopupMenu();
            box.appendItem(PICK_MINIMUM_X, getMessageText(PICK_MINIMUM_X_TEXT));
            box.appendItem(PICK_MAXIMUM_X, getMessageText(PICK_MAXIMUM_X_TEXT));
            box.appendItem(PICK_MINIMUM_Y, getMessageText(PICK_MINIMUM_Y_TEXT));
            box.appendItem(PICK_MAXIMUM_Y, getMessageText(PICK_MAXIMUM_Y_TEXT));
            box.appendItem(PICK_MINIMUM_Z, getMessageText(PICK_MINIMUM_Z_TEXT));
            box.appendItem(PICK_MAXIMUM_Z, getMessageText(PICK_MAXIMUM_Z_TEXT));
            // The menu owns the sub-menu from here on.
            const std::u16string boxText = getMessageText(BOUNDING_BOX_TEXT);
            // Detach keeps the local object from destroying the handle that the parent menu now
            // holds.
            menu.AppendMenu(ui::MF_POPUP, reinterpret_cast<uintptr_t>(box.Detach()), boxText.c_str());
        }
        menu.appendItem(RESET_TO_DEFAULT, getMessageText(RESET_TEXT));
        appendSeparator(menu);
    }
    const auto enabledIf = [](bool enabled) { return enabled ? 0u : ContextMenu::DISABLED; };
    menu.appendItem(EDIT_UNDO, getMessageText(UNDO_TEXT), {}, enabledIf(writable));
    appendSeparator(menu);
    menu.appendItem(EDIT_CUT, getMessageText(CUT_TEXT), {}, enabledIf(selection && writable));
    menu.appendItem(EDIT_COPY, getMessageText(COPY_TEXT), {}, enabledIf(selection));
    menu.appendItem(EDIT_PASTE, getMessageText(PASTE_TEXT), {}, enabledIf(clipboardText && writable));
    menu.appendItem(EDIT_CLEAR, getMessageText(DELETE_TEXT), {}, enabledIf(selection && writable));
    appendSeparator(menu);
    menu.appendItem(EDIT_SELECT_ALL, getMessageText(SELECT_ALL_TEXT), {},
                    enabledIf(length > 0 && !allSelected));

    // The field takes the focus before the menu opens, so leaving it later runs onKillFocus on
    // whatever the chosen command put there.
    SetFocus();
    const uint32_t position = ui::getMessagePos();
    // The position packs two signed 16-bit halves, and the casts keep the sign for monitors left
    // of or above the primary one: 0x0064FFF6 gives x = -10, y = 100.
    const ui::Point at{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    // TPM_RETURNCMD makes the menu return the chosen id instead of sending a command message, so
    // the id is passed to OnCommand by hand; 0 means nothing was chosen.
    const uint32_t chosen = menu.trackAt(at, page, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON);
    if (chosen != 0) {
        OnCommand(static_cast<ui::WParam>(chosen), 0);
    }
}

bool EntityEditWidget::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    // The base class sees only commands that runCommand does not know.
    return runCommand(ui::loWord(wParam)) || EditWidget::OnCommand(wParam, lParam);
}

bool EntityEditWidget::runCommand(uint32_t command) {
    if (isPickCommand(command)) {
        // A field without a target offers no picking and takes none.
        if (pickTarget != NO_TARGET) {
            pick(command);
        }
        return true;
    }
    switch (command) {
        case RESET_TO_DEFAULT:
            // A default without a value empties the field. The constraint is not tested here but
            // when the field loses the focus.
            setValue(defaultValue);
            return true;
        case EDIT_CLEAR:
            // The clipboard and undo commands are messages to the field's own window, so the edit
            // control does the work on its current selection.
            SendMessage(ui::WM_CLEAR);
            return true;
        case EDIT_COPY:
            SendMessage(ui::WM_COPY);
            return true;
        case EDIT_CUT:
            SendMessage(ui::WM_CUT);
            return true;
        case EDIT_PASTE:
            SendMessage(ui::WM_PASTE);
            return true;
        case EDIT_UNDO:
            SendMessage(ui::EM_UNDO);
            return true;
        case EDIT_SELECT_ALL:
            SendMessage(ui::EM_SETSEL, 0, -1);
            SendMessage(ui::EM_SCROLLCARET);
            return true;
        default:
            return false;
    }
}

// A highlighted entry of a menu the dialog base tracks is announced for the
// translation editor.
ui::LResult EntityEditWidget::onMenuSelect(ui::WParam wParam, ui::LParam) {
    if (const std::optional<std::u16string> text = Dialog::selectedMenuText(wParam)) {
        notifyTextSelected(*text);
    }
    // The message goes on to the default handling whether or not a text was announced.
    return Default();
}

// The page's reflection of the field's own right-click notice: nothing to do.
void EntityEditWidget::onRightClick(ui::NotifyHeader*, ui::LResult*) {}

}  // namespace mfcutil::widgets
