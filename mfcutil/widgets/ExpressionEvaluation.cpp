/*
 * Runs the text typed into a field as a script and turns the result into a number or a reason for
 * refusal. Each entry gets a new script context with a deadline and a memory limit, so nothing it
 * defines reaches the next entry. The context stores the entry's result as the variable `value`,
 * and the constraint is then evaluated against that variable in the same context. Script and
 * library exceptions become outcomes, which the text functions turn into messages for the user.
 * The clock is shared by the process, whereas the focus flag belongs to one thread.
 */
#include "mfcutil/widgets/ExpressionEvaluation.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>

#include "base/Variant.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "mfcutil/widgets/ScriptEngine.h"

namespace mfcutil::widgets {

namespace {

using Clock = std::chrono::steady_clock;

Message EXPRESSION_CAPTION("Expression");
Message NOT_A_NUMBER("The expression '%1' does not evaluate to a number.");
Message NOT_AN_INTEGER("The expression '%1' does not evaluate to an integer.");
Message NOT_VALID("The expression '%1' is not valid.");
Message POSITIVE_OR_ZERO("The value must be positive or 0.");
Message POSITIVE("The value must be positive.");
Message NEGATIVE_OR_ZERO("The value must be negative or 0.");
Message NEGATIVE("The value must be negative.");
Message VIOLATES("The expression '%1' violates the constraint '%2'.");

uint64_t steadyMilliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// Atomic because setExpressionClock may swap it while another thread builds a budget.
std::atomic<ExpressionClock> expressionClock{&steadyMilliseconds};

// Ends a script that runs past the budget: an endless loop typed into a field
// must not hold the user-interface thread for good.
class TimeBudget final : public ScriptListener {
public:
    // The budget starts here, not when the script does. With the clock at 5000 the deadline is
    // 7000: a question at 6999 lets the script go on, one at 7000 stops it.
    TimeBudget()
        : clock_(expressionClock.load()),
          deadline_(clock_() + static_cast<uint64_t>(kExpressionTimeBudget.count())) {}
    void exceptionReported(const std::u16string&, uint32_t, const ScriptSourceLocation&) override {}
    void errorReported(const std::u16string&, uint32_t, const ScriptSourceLocation&) override {}
    void warningReported(const std::u16string&, uint32_t, const ScriptSourceLocation&) override {}
    bool shouldContinue(const std::u16string&, const ScriptSourceLocation&) override {
        return clock_() < deadline_;
    }

private:
    // Must stay declared before deadline_, whose initialiser calls it. The copy also keeps a
    // running budget on one clock when another is set meanwhile.
    ExpressionClock clock_;
    uint64_t deadline_;
};

// A fresh context for one entry, stopped when it runs past the budget or
// takes more than one entry may (its objects with their elements, buffers and
// strings): such an entry is not valid.
Reference<ExecutionContext> boundedContext(TimeBudget& budget) {
    Reference<ExecutionContext> context = ExecutionContext::create(nullptr, 8192);
    context->setListener(&budget);
    context->setMemoryLimit(kEntryMemoryLimit);
    return context;
}

// An entry that ended before the engine looked at its memory may still have taken too much.
void refuseOverspent(ExecutionContext& context) {
    // The flag tells of a limit met during the run, the second test of memory still held now;
    // either one refuses the entry through the same exception path as a script error.
    if (context.memoryLimitReached() || context.memoryInUse() > kEntryMemoryLimit) {
        throw ScriptException(u"The entry takes too much memory.");
    }
}

thread_local bool focusComingBack = false;

// Relies on the order of the Variant types: everything from INT8 to LONG_DOUBLE must be numeric,
// so a new type put between them would count as a number.
bool isNumber(const Variant& value) {
    const Variant::Type type = value.getType();
    return type >= Variant::INT8 && type <= Variant::LONG_DOUBLE;
}

// The type is tested first, so the string "false", the number 0 or an undefined result does not
// reject an entry.
bool isFalse(const Variant& value) {
    return value.getType() == Variant::BOOL && value.toWideText() == u"false";
}

}  // namespace

ExpressionOutcome evaluateFieldEntry(const std::u16string& entry, const std::u16string& constraint) {
    TimeBudget budget;  // outlives the context that asks it
    try {
        Reference<ExecutionContext> context = boundedContext(budget);
        ScriptScope global = context->globalScope();
        // The entry's result becomes the variable the constraint speaks of.
        global.setPropertyFromScript(u"value", entry);
        // Checked before the constraint runs, so an entry that took too much is NOT_VALID even if
        // its number would pass.
        refuseOverspent(*context);
        const Variant result = global.evaluate(u"value", ScriptSourceLocation{});
        // NaN and the infinities are numbers to the script but no value a field can hold.
        if (!isNumber(result) || !std::isfinite(result.toDouble())) {
            return {ExpressionOutcome::NOT_A_NUMBER, 0.0};
        }
        const double number = result.toDouble();
        // The constraint shares the entry's deadline. For the entry "2 + 3" and the constraint
        // "value > 10", the script answers a boolean false and the outcome is VIOLATED with 5.
        if (!constraint.empty() && isFalse(global.evaluate(constraint, ScriptSourceLocation{}))) {
            return {ExpressionOutcome::VIOLATED, number};
        }
        return {ExpressionOutcome::ACCEPTED, number};
    } catch (const Exception&) {
        return {ExpressionOutcome::NOT_VALID, 0.0};
    } catch (const std::exception&) {
        return {ExpressionOutcome::NOT_VALID, 0.0};
    }
}

std::optional<double> evaluateEntryNumber(const std::u16string& entry) {
    TimeBudget budget;
    try {
        Reference<ExecutionContext> context = boundedContext(budget);
        // The conversion happens inside the try block, so a failure there also ends as no value.
        const double number = context->globalScope().evaluate(entry, ScriptSourceLocation{}).toDouble();
        refuseOverspent(*context);
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return number;
    } catch (const Exception&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Budgets already running hold their own copy of the old clock; the new one counts from the next
// entry on.
ExpressionClock setExpressionClock(ExpressionClock clock) {
    return expressionClock.exchange(clock != nullptr ? clock : &steadyMilliseconds);
}

// Saving the earlier state lets holders nest: when an inner one ends, the flag stays true for the
// outer one. They must end in reverse order of their creation.
FocusComingBack::FocusComingBack() : previous_(focusComingBack) { focusComingBack = true; }

FocusComingBack::~FocusComingBack() { focusComingBack = previous_; }

bool FocusComingBack::now() { return focusComingBack; }

std::u16string badEntryCaption() { return getMessageText(EXPRESSION_CAPTION); }

std::u16string badEntryText(const ExpressionOutcome& outcome, const std::u16string& entry,
                            const std::u16string& constraint, bool wholeNumber, bool signTexts) {
    switch (outcome.kind) {
        case ExpressionOutcome::NOT_A_NUMBER:
            return formatMessage(wholeNumber ? NOT_AN_INTEGER : NOT_A_NUMBER, entry);
        case ExpressionOutcome::VIOLATED:
            // The match is on exact text, so "value>=0" without spaces gets the general message
            // with the constraint spelled out.
            if (signTexts) {
                if (constraint == u"value >= 0") {
                    return getMessageText(POSITIVE_OR_ZERO);
                }
                if (constraint == u"value > 0") {
                    return getMessageText(POSITIVE);
                }
                if (constraint == u"value <= 0") {
                    return getMessageText(NEGATIVE_OR_ZERO);
                }
                if (constraint == u"value < 0") {
                    return getMessageText(NEGATIVE);
                }
            }
            return formatMessage(VIOLATES, entry, constraint);
        // ACCEPTED has no message of its own; a caller should ask for text after a refusal, or it
        // gets the "not valid" one.
        case ExpressionOutcome::ACCEPTED:
        case ExpressionOutcome::NOT_VALID:
            break;
    }
    return formatMessage(NOT_VALID, entry);
}

std::u16string scriptNumberText(double value) {
    if (std::isnan(value)) {
        return u"NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? u"Infinity" : u"-Infinity";
    }
    // The shortest form of a double needs at most 24 characters, as in "-1.7976931348623157e+308",
    // so the conversion cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no closing zero, so the end pointer sets the length.
    return std::u16string(buffer, result.ptr);
}

// Bounds 0 and 2.5 give "value >= 0 && value <= 2.5". An infinite bound becomes a script word that
// still compares properly; a NaN bound makes the constraint false for every number.
std::u16string rangeConstraint(double minimum, double maximum) {
    return u"value >= " + scriptNumberText(minimum) + u" && value <= " + scriptNumberText(maximum);
}

}  // namespace mfcutil::widgets
