#pragma once
// "file:///" URLs of paths. Escapes carry the UTF-8 bytes of a character; on
// reading, a run of escapes that is not UTF-8 is taken as Latin-1, so URLs
// written by older versions still read.

#include <string>

#include "base/Validified.h"

bool isFileUrl(const std::u16string& text);

// "file:///" followed by the path; separators are written as '/', and "/abs"
// gives "file:///abs" ("/c:x" gives "file:////c:x", which reads back as it was).
// A relative path is taken from the current folder first. With escape, every character outside ! $ ' ( ) *
// + , - . 0-9 : A-Z _ a-z and the separators is written as %xx escapes of its UTF-8 bytes ('#' too:
// it would start a fragment). A URL that a loader or a browser reads back is made with escape; the
// unescaped form is for showing a path to the user.
std::u16string pathToFileUrl(const std::u16string& path, bool escape);
// The narrow form never escapes.
std::string pathToFileUrl(const std::string& path);

// The path of a URL; invalid for a '%' without two hex digits and for an
// escaped NUL, which would cut the path short in every system call.
Validified<std::u16string> fileUrlToPath(const std::u16string& url);

// A file URL decoded, anything else normalised.
Validified<std::u16string> toLocalPath(const std::u16string& pathOrUrl);
