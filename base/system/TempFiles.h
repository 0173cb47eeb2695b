#pragma once
// The private temporary folder and scratch names.

#include <string>

// $XDG_CACHE_HOME/qor/tmp/ (else ~/.cache/qor/tmp/), made with mode 0700. An
// existing folder that is a link, belongs to another user or is open to group
// or others is refused: the answer is then empty.
std::u16string getTempFolder();

// Creates a new empty file "prefix-xxxx.tmp" (or "xxxx.tmp") in `folder`, where
// xxxx are four hexadecimal digits from the clock, and answers its path; empty
// when no name was free after 1,024 attempts or the folder cannot take files.
std::u16string makeTemporaryName(const std::u16string& folder, const std::u16string& prefix);

// Creates a new empty file named by sixteen hexadecimal digits of the clock and
// answers its path; empty after 256 names in use or a folder that cannot take files.
std::u16string makeUniqueName(const std::u16string& folder);
