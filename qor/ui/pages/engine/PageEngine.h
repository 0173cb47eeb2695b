#pragma once
// What runs a page table (PageSpec.h) on a page of the parameters sheet: binds
// the table's controls, gives the fields their pick targets and reset values,
// sets the texts, fills the combos, shows the working set (updateControls),
// writes every accepted edit back at once (commit on kill focus, a click, a
// selection, a spin step), runs the shared behaviours and the page's rules,
// and answers the tooltips. The page class holding it forwards its window's
// operations here (StrategyPage).
//
// A read-only sheet changes nothing: the page shows what a refresh computes
// (an axial stock that follows the radial one, a length from its percent)
// but writes nothing into the working set, and every check box, combo and
// spin is disabled.
//
// Exceptions from a handler or a refresh (a parameter the set lacks, a
// sheet's service) are reported through the error reporter; the page stays
// usable.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Strategy.h"
#include "qor/ui/pages/engine/PageSpec.h"

namespace platform::ui {
class CDataExchange;
using WindowHandle = struct WindowTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {
class CheckWidget;
class ComboWidget;
class SortedIntComboWidget;
class RadioWidget;
class EditWidget;
class EntityEditWidget;
class OrdinalEditWidget;
class PictureWidget;
class SpinWidget;
}  // namespace mfcutil::widgets

class Parameters;
class ParametersPropertyPage;
class ParametersPropertySheet;

class PageEngine {
public:
    PageEngine(ParametersPropertyPage& page, const PageSpec& spec);
    ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    const PageSpec& spec() const { return spec_; }

    // The page's operations, called by the page class at the points where
    // its base has run.
    void exchange(platform::ui::CDataExchange* exchange);
    // Pick targets and reset values, the texts and a refresh.
    void initialize();
    void localize();
    void updateControls();
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;
    // A notification of a control: true when the table knows it.
    bool command(int32_t controlId, uint32_t code);
    // A spin's arrow stepped its field: the field is committed when its
    // text passes the field's constraint.
    void spinStepped(platform::ui::WindowHandle spin);

    // What conditions and hooks read. The working set's values throw
    // std::out_of_range for a parameter the set lacks.
    bool flag(ParameterID id) const;
    int32_t integer(ParameterID id) const;
    double real(ParameterID id) const;
    bool readOnly() const;
    bool betaMode() const;
    int32_t unit() const;
    Strategy::Type strategy() const;
    ParametersPropertySheet& sheet() const;
    // Shows a value in a field without storing it.
    void showValue(int32_t control, double value);
    // Ticks or clears a check box without storing it.
    void showCheck(int32_t control, bool on);
    // Fills the combo again with the items of the set as it is now, keeping
    // the position (the last item when the list got shorter) or the value
    // shown; none stays none.
    void refillCombo(int32_t control);
    // Stores what the combo shows, as a choice would.
    void storeChoice(int32_t control);
    // Whether a length paired with a percent follows the percent even
    // without a diameter (then it is 0).
    bool lengthFollowsPercent() const;
    // The tool's diameter when a percent can be taken of it (finite, > 0).
    std::optional<double> toolDiameter() const;

    // Writes unless the sheet is read-only.
    void store(ParameterID id, double value);
    void storeInteger(ParameterID id, int32_t value);
    void storeFlag(ParameterID id, bool value);
    // The bitmap the page last put into the picture (0 for none), whether
    // or not the resource module holds it.
    int32_t pictureBitmap(int32_t picture) const;
    // A value given to a field as if it had been entered there: stored (not
    // in a read-only sheet) and shown; the percent half of a pair brings its
    // length along.
    void assign(int32_t control, double value);
    // The rules again, after work beyond the table changed what they read.
    void applyRules();

private:
    struct Field;
    struct Check;
    struct Radio;
    struct Combo;

    Parameters& parameters() const;
    bool hasWindow() const;
    Field* field(int32_t control);
    Check* check(int32_t control);
    Radio* radio(int32_t control);
    Combo* combo(int32_t control);

    void refresh();
    void loadField(Field& field);
    // The field's value written to its parameter, then its follow-ups; the
    // value written (also in a read-only sheet, where nothing is).
    double commit(Field& field);
    double commitFollowed(Field& field);
    double commitAlone(Field& field);
    void clicked(Check& check);
    void chosen(Radio& radio);
    void selected(Combo& combo);
    bool checkedIn(const CheckSpec& check) const;
    // Keeps the shown index (clamped into the new list, none becoming the
    // first item when `noneToFirst`) or the shown value.
    void fillCombo(Combo& combo, bool noneToFirst);

    void refreshAxialStock(const AxialStockPair& pair);
    void commitPercent(const PercentPair& pair, std::optional<double> percent);
    void commitAbsolute(const PercentPair& pair);
    void showPlainPercent(const PercentPair& pair);

    ParametersPropertyPage& page_;
    const PageSpec& spec_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::unique_ptr<Check>> checks_;
    std::vector<std::unique_ptr<Radio>> radios_;
    std::vector<std::unique_ptr<Combo>> combos_;
};

// A condition of the pages with a five-way direction list: the direction
// parameter names down or up milling (3 or 4), which the pages' shallow
// angle and overlap fields serve.
template <ParameterID direction>
bool upDownMilling(const PageEngine& page) {
    const int32_t value = page.integer(direction);
    return value == 3 || value == 4;
}

// The steep-area rule of the parallel pages: the extra passes' stepdown and
// stepover (and the switch that trims them) while steep areas are machined,
// the trim's distances while they are also trimmed.
bool steepAreas(const PageEngine& page);
bool trimmedSteepAreas(const PageEngine& page);
