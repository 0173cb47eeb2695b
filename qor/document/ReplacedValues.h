#pragma once
// The values of a document that its readers cannot take and replace: while
// a ReplacedValues lives, the readers of its thread say each one on a line of
// its own, quoting the document's text ("\"nan\" is no number for the stock to
// leave: 0.5 used"), so that the import can tell the user what it changed.

#include <string>
#include <string_view>
#include <vector>

#include "base/Validified.h"

class ReplacedValues {
public:
    ReplacedValues();
    ~ReplacedValues();
    ReplacedValues(const ReplacedValues&) = delete;
    ReplacedValues& operator=(const ReplacedValues&) = delete;

    const std::vector<std::u16string>& lines() const { return lines_; }

    // `what` is the value's name ("stock to leave"); nothing without a live
    // collector on the thread.
    static void number(std::u16string_view text, std::u16string_view what, double used);
    static void count(std::u16string_view text, std::u16string_view what, double used);

private:
    std::vector<std::u16string> lines_;
    ReplacedValues* outer_;
};

// The name of an attribute of the documents: its element's words, then the
// attribute's unless it is "value" ("stock-to-leave" "value": "stock to leave";
// "stepover" "maximum-percent": "stepover maximum percent").
std::u16string documentValueName(std::u16string_view element, std::u16string_view attribute);

// The attribute's finite number; absent, the fallback; present but not one,
// the fallback, said.
double readNumber(const Validified<std::u16string>& text, double fallback, std::u16string_view element,
                  std::u16string_view attribute);
