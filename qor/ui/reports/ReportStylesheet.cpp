/*
 * Provides the steps the report pages share around an XSL transformation: finding the stylesheet
 * folder, loading a stylesheet, wording failures and placing companion files. Loading and
 * transforming fail with texts of the same build, a translated headline followed by labelled
 * details. The functions keep no state; the caller owns the document and the error text.
 */
#include "qor/ui/reports/ReportStylesheet.h"

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/TextEditing.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"

namespace report {
namespace {

constexpr Message loadFailed("Failed to load stylesheet.");
constexpr Message transformFailed("Failed to transform document.");
constexpr Message errorCodeLabel("Error code");
constexpr Message lineNumberLabel("Line number");
constexpr Message lineLabel("Line");
constexpr Message descriptionLabel("Description");

// Gives one detail line, such as "Line number: 12".
std::u16string labelled(const Message& label, const std::u16string& value) {
    return getMessageText(label) + u": " + value;
}

std::u16string errorCodeText(int32_t code) { return toHexText(code, HEX_PREFIX | HEX_PAD); }

}  // namespace

std::u16string getStylesheetFolder() {
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    // The preference is read on each call, so a changed folder takes effect with the next report.
    return combinePath(context->installationFolder,
                       Options::options().get(&Options::Values::stylesheetFolder));
}

bool loadStylesheet(const DOM::Node& document, const std::u16string& path, std::u16string& error) {
    try {
        // The loader is given a URL, so the file path is converted first.
        DOM::loadDocument(document, pathToFileUrl(path, true));
    } catch (const DOM::SAXParseException& e) {
        // A parse error knows its place in the file, so it is handled apart from the general case
        // below, which has only the headline to give.
        error = getMessageText(loadFailed) + u"\n\n" + labelled(errorCodeLabel, errorCodeText(e.errorCode)) +
                u"\n" + labelled(lineNumberLabel, toText(e.line)) + u"\n" +
                labelled(lineLabel, trim(e.sourceText)) + u"\n" + labelled(descriptionLabel, trim(e.reason));
        return false;
    } catch (const DOM::SAXException&) {
        error = getMessageText(loadFailed);
        return false;
    }
    // Set before the caller hands the stylesheet to the transformation, so that document() is
    // already allowed when it is used there.
    setDocumentProperty(document, u"AllowDocumentFunction", true);
    return true;
}

std::u16string transformFailureText(const DOM::XSLTException* failure) {
    std::u16string text = getMessageText(transformFailed);
    if (failure != nullptr) {
        text += u"\n\n" + labelled(errorCodeLabel, errorCodeText(failure->errorCode)) + u"\n" +
                labelled(descriptionLabel, trim(failure->description));
    }
    return text;
}

void copyCompanion(const std::u16string& source, const std::u16string& target) {
    // An existing target is kept even when its content differs from the source.
    if (pathExists(target)) {
        return;
    }
    replaceFileWithCopy(source, target);
}

}  // namespace report
