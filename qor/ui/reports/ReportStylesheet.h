#pragma once
// What the setup sheet and the toolpath statistics report share: the folder
// their stylesheets and companion files are read from, the loading of a
// stylesheet with the texts of its failures, and the copy of a companion file
// that keeps a copy already there.

#include <string>

namespace DOM {
class Node;
class SAXParseException;
class XSLTException;
}  // namespace DOM

namespace report {

// The installation folder of the application context joined with the
// preference "stylesheet folder" (an absolute preference stands alone).
// Throws NullPointerException without an application context.
std::u16string getStylesheetFolder();

// Loads the stylesheet file into the (free-threaded) document and allows it
// document(). False with the failure's text in `error` when it does not load:
// "Failed to load stylesheet." followed, for a parse error, by its code, line
// number, source line and description.
bool loadStylesheet(const DOM::Node& document, const std::u16string& path, std::u16string& error);

// "Failed to transform document." followed by the failure's code and
// description; the first line alone for any other failure (`failure` null).
std::u16string transformFailureText(const DOM::XSLTException* failure);

// Copies the source file to the target path unless something is there
// already; the copy appears whole or not at all. Failures are not reported:
// the page only misses a picture or a style.
void copyCompanion(const std::u16string& source, const std::u16string& target);

}  // namespace report
