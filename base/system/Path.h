#pragma once
// Path texts. Pure text operations: nothing here touches the
// file system.
//
// Rules on this system:
// - '/' and '\' are both read as separators; '/' is the one written.
// - A leading '/' is the root; a leading "//" collapses to "/".
// - "X:" at the start is a drive text (letter upper-cased by normalizePath) and a
//   leading "\\server" a network text; both are kept as texts and never resolved.
// - A single leading '\' is not absolute: it is joined onto a first path, as
//   stored relative texts from older documents expect.
// Wide texts are UTF-16; narrow texts are UTF-8 bytes and follow the same rules.

#include <cstddef>
#include <string>
#include <vector>

#include "base/Validified.h"

// Normalised form: one '/' per separator run, none at the end, drive letter upper-cased.
std::u16string normalizePath(const std::u16string& path);
std::string normalizePath(const std::string& path);

// True for a leading '/' or '\' (one is read as the other), "X:/" and "\\server".
bool isAbsolutePath(const std::u16string& path);
bool isAbsolutePath(const std::string& path);

// True for "\\server..." texts.
bool isUNCPath(const std::u16string& path);

// Components of a normalised path. A root ("/", "X:" or "\\server") is a
// component of its own, so joinPath(splitPath(p)) == p; a drive-relative
// text's first component is the drive with its first name ("P:x").
std::vector<std::u16string> splitPath(const std::u16string& path);
std::u16string joinPath(const std::vector<std::u16string>& components);

// second appended to first; an absolute second replaces first. The second
// keeps its case ("e:x" joins as "e:x").
std::u16string combinePath(const std::u16string& first, const std::u16string& second);
std::string combinePath(const std::string& first, const std::string& second);
Validified<std::u16string> combinePath(const Validified<std::u16string>& first,
                                       const Validified<std::u16string>& second);

// target relative to the folder base; target itself when they share no root
// (or, with onlyBelow, when target is not inside base). Components compare
// exactly, as the file system does.
std::u16string makeRelativePath(const std::u16string& target, const std::u16string& base, bool onlyBelow);

std::u16string getFolder(const std::u16string& path);
std::string getFolder(const std::string& path);
std::u16string getFilename(const std::u16string& path);
std::string getFilename(const std::string& path);
size_t findLastSeparator(const std::u16string& path);
size_t findLastSeparator(const std::string& path);

// Extensions start at the last '.' anywhere in the text.
std::u16string getExtension(const std::u16string& path);
std::string getExtension(const std::string& path);
std::u16string removeExtension(const std::u16string& path);
std::string removeExtension(const std::string& path);
std::u16string replaceExtension(const std::u16string& path, const std::u16string& extension);
std::string replaceExtension(const std::string& path, const std::string& extension);
std::u16string getBaseName(const std::u16string& path);
std::string getBaseName(const std::string& path);

bool endsWithIgnoreCase(const std::u16string& text, const std::u16string& suffix);
bool endsWithIgnoreCase(const std::string& text, const std::string& suffix);

// Every separator run becomes one '/'; leading and trailing runs stay as one.
std::u16string collapseSeparators(const std::u16string& path);

// Portable-name checks: paths and names that every file system we exchange
// documents with accepts.
bool isValidPath(const std::u16string& path);
bool isValidFileName(const char16_t* name);
std::u16string removeInvalidFileNameChars(const std::u16string& text);
