#pragma once
// The evaluation behind the expression fields: the entry is run as a script in
// a global of its own, within a time budget, and its number is tested against
// the field's constraint, a script over the variable `value`.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mfcutil::widgets {

// How long an entry (with its constraint) may run before it counts as not valid.
inline constexpr std::chrono::milliseconds kExpressionTimeBudget{2000};
// What one entry may take of memory, on the engine's heap and outside it.
inline constexpr uint64_t kEntryMemoryLimit = 32u << 20;

// The clock the time budget reads while an entry runs (asked every few
// milliseconds), in milliseconds: the steady clock unless one is set, so a
// test can run the budget out on a clock of its own. Null puts the steady
// clock back; answers the clock set before.
using ExpressionClock = uint64_t (*)();
ExpressionClock setExpressionClock(ExpressionClock clock);

struct ExpressionOutcome {
    enum Kind : int32_t {
        ACCEPTED = 0,
        NOT_A_NUMBER = 1,  // the entry gives no finite number
        NOT_VALID = 2,     // the entry or the constraint fails, runs too long or takes too much memory
        VIOLATED = 3,      // the constraint answers false
    };
    Kind kind = NOT_VALID;
    double value = 0.0;
};

// The entry's number tested against the constraint (none when empty; only a
// boolean false rejects).
ExpressionOutcome evaluateFieldEntry(const std::u16string& entry, const std::u16string& constraint);
// The entry's result as a number (numbers as they are, anything else 0); none
// when it fails, runs too long or gives no finite number. No constraint.
std::optional<double> evaluateEntryNumber(const std::u16string& entry);

// The caption of the message box that reports a bad entry, and its text: the
// four plain sign constraints ("value >= 0", "value > 0", "value <= 0",
// "value < 0", written exactly so) get short texts where `signTexts`, every
// other constraint the general one.
std::u16string badEntryCaption();
std::u16string badEntryText(const ExpressionOutcome& outcome, const std::u16string& entry,
                            const std::u16string& constraint, bool wholeNumber, bool signTexts);

// Held while a field reports a bad entry (or hands a pick to the sheet) and
// takes the focus back: the focus loss this causes in another field is no
// entry being left, so that field neither evaluates nor reports, and two
// fields with bad entries cannot hand the focus to and fro for good.
class FocusComingBack {
public:
    FocusComingBack();
    ~FocusComingBack();
    FocusComingBack(const FocusComingBack&) = delete;
    FocusComingBack& operator=(const FocusComingBack&) = delete;
    // True on the calling thread while one is held.
    static bool now();

private:
    bool previous_;
};

// A number as script text: the C locale's decimal point and the shortest text
// that reads back as the same number, whatever locale the process runs in.
std::u16string scriptNumberText(double value);
// The constraint "value >= minimum && value <= maximum" with both bounds as script numbers.
std::u16string rangeConstraint(double minimum, double maximum);

}  // namespace mfcutil::widgets
