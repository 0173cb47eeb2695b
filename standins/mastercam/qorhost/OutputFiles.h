#pragma once
// The host program's output files, each written whole or not at all: the
// bytes go to a new file beside the target, renamed over it once complete, so
// a full or unwritable output folder leaves nothing cut short behind.

#include <cstddef>
#include <functional>
#include <string>

class OutputStream;

namespace qorhost {

// Writes every byte, looping over short writes; false when a write takes none.
bool writeBytes(OutputStream& out, const void* data, size_t size);

// Writes the file through `write` and puts it in place. False, with the reason
// in `error` and any earlier file at `path` left as it was, when it could not
// be written whole (or `write` answered false).
bool writeWholeFile(const std::string& path, const std::function<bool(OutputStream&)>& write,
                    std::string& error);

// Copies the file `from` to `to` the same way; false when `from` cannot be
// read or `to` written.
bool copyWholeFile(const std::string& from, const std::string& to, std::string& error);

// Puts the file `from` in place at `to` as a second name of the same file
// (a new name beside `to`, renamed over it), or copies it as copyWholeFile
// where the two cannot share it (another file system); the caller answers
// for `from` being replaced, never written into, from then on.
bool handOnFile(const std::string& from, const std::string& to, std::string& error);

}  // namespace qorhost
