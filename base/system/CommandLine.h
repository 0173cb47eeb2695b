#pragma once
// Command lines in the form Windows programs take them: one text that the
// started program splits into its arguments.

#include <string>
#include <vector>

// The words of a command line, as UTF-8 arguments for a program: blanks
// separate, quotes group, 2n backslashes before a quote give n and a quote
// mark, 2n+1 give n and a literal quote.
std::vector<std::string> splitCommandLine(const std::u16string& line);

// An argument quoted where it needs it, so that splitCommandLine gives it back.
std::u16string quoteArgument(const std::u16string& argument);
