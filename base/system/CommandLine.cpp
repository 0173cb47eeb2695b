/*
 * Converts between one Windows-style command line and separate arguments, in both directions. The
 * splitter and the quoter follow the same backslash rule, so a change to one needs the matching
 * change in the other.
 */
#include "base/system/CommandLine.h"

#include "base/CodePage.h"

std::vector<std::string> splitCommandLine(const std::u16string& line) {
    std::vector<std::string> words;
    std::u16string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        char16_t c = line[i];
        if ((c == u' ' || c == u'\t') && !quoted) {
            if (inWord) {
                words.push_back(toUTF8(word));
                word.clear();
                inWord = false;
            }
            ++i;
            continue;
        }
        // Set even for a lone quote, so a pair of quotes with nothing between them yields an empty
        // argument.
        inWord = true;
        if (c == u'\\') {
            size_t count = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++count;
                ++i;
            }
            // Three backslashes and a quote give one backslash and a literal quote. After an even
            // count the quote is not consumed here; the next round takes it as a grouping mark.
            if (i < line.size() && line[i] == u'"') {
                word.append(count / 2, u'\\');
                if (count % 2 == 1) {
                    word.push_back(u'"');
                    ++i;
                }
            } else {
                word.append(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        word.push_back(c);
        ++i;
    }
    if (inWord) {
        words.push_back(toUTF8(word));
    }
    return words;
}

std::u16string quoteArgument(const std::u16string& argument) {
    // An empty argument must be quoted too, or it would vanish when split.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) {
        return argument;
    }
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // One backslash before a quote becomes three, which the splitter halves to one,
            // leaving the odd one to escape the quote.
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Doubled because the closing quote follows; otherwise a trailing backslash would escape it.
    quoted.append(backslashes * 2, u'\\');
    quoted.push_back(u'"');
    return quoted;
}
