/*
 * Decides whether a file can serve as the parameters document of one strategy.
 * checkParametersDocument first tests the file itself, then has the SAX reader feed a SectionNames
 * handler, and last judges the root and section names it gathered. The cheap tests come first so
 * that a missing, empty or unreadable file gets its own reason instead of a parser's.
 * documentNamesStrategy is a separate question on the strategy name alone.
 */
#include "standins/mastercam/qorhost/ParametersDocumentCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/SAXContentHandler.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "standins/mastercam/qorhost/CommandLine.h"

namespace qorhost {

namespace {

namespace fs = std::filesystem;

// The document's section element of a strategy of the command line.
std::u16string sectionName(const std::string& strategy) {
    // The command line's "parallel_roughing" becomes the element name "parallel-roughing".
    std::string name = strategy;
    std::replace(name.begin(), name.end(), '_', '-');
    return fromUTF8(name);
}

// The root element's name and the names of its children in its namespace.
class SectionNames final : public SAXContentHandler {
public:
    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string&, const SAXAttributes&) override {
        // Depth is 1 at the root and 2 at its children, so endElement must undo each step or later
        // sections would be missed.
        ++depth_;
        if (depth_ == 1) {
            root = localName;
            rootNamespace_ = namespaceURI;
        } else if (depth_ == 2 && namespaceURI == rootNamespace_) {
            // Elements nested deeper, or in a namespace other than the root's, do not count as
            // sections.
            sections.push_back(localName);
        }
        return true;
    }
    bool endElement(const std::u16string&, const std::u16string&, const std::u16string&) override {
        --depth_;
        return true;
    }

    std::u16string root;
    std::vector<std::u16string> sections;

private:
    int depth_ = 0;
    std::u16string rootNamespace_;
};

}  // namespace

bool documentNamesStrategy(const std::string& strategy) {
    static const char* const unnamed[] = {"adaptive_clearing_2d", "contour_2d", "drilling", "morph",
                                          "pocket_2d"};
    // Any name outside the list answers true, even one that is no strategy.
    return std::find(std::begin(unnamed), std::end(unnamed), strategy) == std::end(unnamed);
}

bool checkParametersDocument(const std::string& path, const std::string& strategy, std::string& error) {
    const std::string named = "the parameters document '" + path + "'";
    std::error_code status;
    if (!fs::is_regular_file(path, status)) {
        error = "cannot read " + named + ": " +
                (status                     ? status.message()
                 : fs::exists(path, status) ? "not a file"
                                            : "no such file");
        return false;
    }
    // Looking at one byte tells an empty file from one that does not open: at the end of an empty
    // file peek sets only the end-of-file state, so `probe` still tests true.
    if (std::ifstream probe(path, std::ios::binary);
        !probe || probe.peek() == std::ifstream::traits_type::eof()) {
        error = "cannot read " + named +
                (probe ? ": the file is empty" : ": " + std::string(std::strerror(errno)));
        return false;
    }
    SectionNames names;
    try {
        // Declared before the reader, so it is destroyed after it and the reader never outlives
        // the initialised library.
        ComInitializer com;
        SAXReader reader;
        if (!com.isInitialized() || !reader.create()) {
            error = "cannot read " + named + ": no XML parser";
            return false;
        }
        reader.setContentHandler(names);
        // An absolute path: the reader takes it as a file, never as an address.
        reader.parseURL(fromUTF8(fs::absolute(path).string()));
    } catch (const DOM::SAXParseException& e) {
        error = named + " is damaged: line " + std::to_string(e.line) + ", column " +
                std::to_string(e.column) + ": " + toUTF8(e.reason);
        return false;
    } catch (...) {
        // Whatever else is thrown ends here, so no exception of the parse reaches the caller.
        error = "cannot read " + named;
        return false;
    }
    // Only the local name is compared; the root's namespace is not judged here.
    if (names.root != u"parameters") {
        error = named + " is not a parameters document (its root element is '" + toUTF8(names.root) + "')";
        return false;
    }
    const auto has = [&](const std::string& name) {
        return std::find(names.sections.begin(), names.sections.end(), sectionName(name)) !=
               names.sections.end();
    };
    if (has(strategy)) {
        return true;
    }
    error = named + " holds no parameters of the " + strategy + " strategy";
    // Looks for another known strategy to explain the mismatch: a scallop document given for
    // parallel adds "(it is a document of the scallop strategy)". The first match in the order of
    // strategyNames() is the one named.
    for (const std::string& other : strategyNames()) {
        if (has(other)) {
            error += " (it is a document of the " + other + " strategy)";
            break;
        }
    }
    return false;
}

}  // namespace qorhost
