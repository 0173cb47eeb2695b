#pragma once
// The real-number fields of the parameter pages. The user types a number or
// any script expression; leaving the field evaluates it, tests the field's
// constraint and shows the number in its canonical text, or reports the bad
// entry and keeps the focus there, so the page hears of the focus loss only
// after a good entry. A field with a pick target also takes values from
// geometry picked in the host's graphics: a lone letter "x", "y" or "z", or
// its right-click menu.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"

namespace mfcutil::widgets {

class EntityEditWidget : public EditWidget {
public:
    // No pick target: the field offers no picking.
    static constexpr int32_t NO_TARGET = -1;
    // The value menu's commands.
    static constexpr uint32_t PICK_X = 16995;
    static constexpr uint32_t PICK_Y = 16996;
    static constexpr uint32_t PICK_Z = 16997;
    static constexpr uint32_t PICK_ARC_RADIUS = 16998;
    static constexpr uint32_t PICK_ARC_DIAMETER = 16999;
    static constexpr uint32_t PICK_LENGTH = 17000;
    static constexpr uint32_t PICK_DISTANCE = 17001;
    static constexpr uint32_t RESET_TO_DEFAULT = 17002;
    static constexpr uint32_t PICK_MINIMUM_X = 17003;
    static constexpr uint32_t PICK_MAXIMUM_X = 17004;
    static constexpr uint32_t PICK_MINIMUM_Y = 17005;
    static constexpr uint32_t PICK_MAXIMUM_Y = 17006;
    static constexpr uint32_t PICK_MINIMUM_Z = 17007;
    static constexpr uint32_t PICK_MAXIMUM_Z = 17008;
    // The edit commands of the menu.
    static constexpr uint32_t EDIT_CLEAR = 57632;
    static constexpr uint32_t EDIT_COPY = 57634;
    static constexpr uint32_t EDIT_CUT = 57635;
    static constexpr uint32_t EDIT_PASTE = 57637;
    static constexpr uint32_t EDIT_SELECT_ALL = 57642;
    static constexpr uint32_t EDIT_UNDO = 57643;

    EntityEditWidget() = default;
    explicit EntityEditWidget(int32_t pickTarget) : pickTarget(pickTarget) {}
    EntityEditWidget(int32_t pickTarget, std::optional<double> defaultValue)
        : pickTarget(pickTarget), defaultValue(defaultValue) {}

    // `current` while the field shows its canonical text (so an untouched
    // field gives back the exact stored number), else the evaluated entry,
    // else `current`: the answer always holds a value.
    std::optional<double> getValue(double current) const;
    // The entry's number; none when it does not evaluate. Tests no constraint
    // and shows nothing.
    std::optional<double> evaluateExpression() const;
    // Shows the number's canonical text; no value empties the field.
    void setValue(double value);
    void setValue(std::optional<double> value);
    // The text setValue last showed.
    const std::u16string& valueText() const { return valueText_; }

    // The number the sheet's picking maps to a parameter; NO_TARGET for none.
    int32_t pickTarget = NO_TARGET;
    // What "&Reset to default" shows.
    std::optional<double> defaultValue = 0.0;
    // A script over `value`; empty for none.
    std::u16string constraint;
    SpinWidget spin;

protected:
    bool OnCommand(platform::ui::WParam wParam, platform::ui::LParam lParam) override;
    // The value menu's and the edit commands; false for any other.
    bool runCommand(uint32_t command);
    bool onKillFocus();
    void OnRButtonDown(uint32_t flags, platform::ui::Point point);
    platform::ui::LResult onMenuSelect(platform::ui::WParam wParam, platform::ui::LParam lParam);
    void onRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    DECLARE_MESSAGE_MAP()

private:
    bool isReadOnly() const;
    // The sheet's picking for the pick target.
    void pick(uint32_t command);

    std::u16string valueText_;
};

}  // namespace mfcutil::widgets
