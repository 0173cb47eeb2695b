#pragma once
// The private temporary folder and scratch names.

#include <cstdint>
#include <string>

// $XDG_CACHE_HOME/qor/tmp/ (else ~/.cache/qor/tmp/), made with mode 0700. An
// existing folder that is a link, belongs to another user or is open to group
// or others is refused: the answer is then empty.
std::u16string getTempFolder();

// A name "prefix-xxxx.tmp" (or "xxxx.tmp") in `folder` that nothing holds, where
// xxxx are four hexadecimal digits from the clock; empty when no name was free
// after 1,024 attempts or the folder is missing. Nothing is created.
std::u16string makeTemporaryName(const std::u16string& folder, const std::u16string& prefix);

// A name of sixteen hexadecimal digits of the clock in `folder` that nothing
// holds; empty after 256 names in use or a missing folder. Nothing is created.
std::u16string makeUniqueName(const std::u16string& folder);

// Makes `path` (absolute) a folder only the current user reaches: created with
// mode 0700 when missing; an existing one must be a folder, not a link, owned
// by the effective user and closed to group and others. Answers 0, or a system
// error code (5 for a folder that fails the checks).
uint32_t preparePrivateFolder(const std::u16string& path);
