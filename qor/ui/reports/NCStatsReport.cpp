/*
 * Turns toolpath statistics into an XML document, and that document into an HTML page by means of
 * an XSL stylesheet. createNCStatsDocument converts lengths from millimetres to the chosen unit
 * while filling the elements; writeNCStatsPage passes locale and unit to the stylesheet and writes
 * the result; writeNCStatsReport calls it and shows the error text, if there is one. Both steps
 * must be given the same unit, because the document holds converted numbers without naming their
 * unit.
 */
#include "qor/ui/reports/NCStatsReport.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/TextConversion.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "base/xml/XSLTransform.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "nc/NCStatistics.h"
#include "qor/Product.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/ui/reports/ReportStylesheet.h"

namespace {

constexpr Message analysisCaption("Toolpath Analysis");

// The document's number forms: lengths in the document unit, raw values, counts.
class Forms {
public:
    // The statistics are in millimetres, so the factor is 1 for a millimetre document and 1/25.4
    // for inches, where 50.8 becomes 2.
    explicit Forms(int32_t unit) : factor_(getUnitFactor(UNIT_MILLIMETERS, unit)) {}
    std::u16string length(double millimetres) const {
        const double value = millimetres * factor_;
        // Values below the epsilon are written as plain 0, which keeps rounding noise and a
        // negative zero out of the report. The test is made after the conversion, on the number
        // that will be shown.
        return toTextG(std::fabs(value) < Math::getEpsilon() ? 0.0 : value);
    }
    static std::u16string raw(double value) { return toTextG(value); }
    // The conversion to unsigned requires a count of zero or more; -1 would be written as
    // 4294967295.
    static std::u16string count(int value) { return toText(static_cast<uint32_t>(value)); }

private:
    double factor_;
};

using Attributes = std::initializer_list<std::pair<const char16_t*, std::u16string>>;

// The document creates the node and root receives it, with its attributes already set in the order
// of the list. The element gets the report's namespace, as the root has, so that namespace-aware
// lookups find both under the same one.
void appendElement(const DOM::Node& document, const DOM::Node& root, const char16_t* name,
                   Attributes attributes) {
    const DOM::Node element = DOM::createElement(document, name, getNCStatsNamespace());
    for (const auto& [attribute, value] : attributes) {
        DOM::setAttribute(element, attribute, value);
    }
    DOM::appendElement(root, element);
}

}  // namespace

const std::u16string& getNCStatsNamespace() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static const std::u16string uri = Product::getCompanyWebAddress() + u"/xml/2004/nc-stats";
    return uri;
}

DOM::Node createNCStatsDocument(const std::u16string& description, const NCStatistics& s, int32_t unit) {
    DOM::Node document;
    // An empty node is the sign of failure; a caller has to test for it before using the document.
    if (!DOM::createDocument(document)) {
        return DOM::Node();
    }
    // The order of these nodes matters: XML allows its declaration only at the very beginning, and
    // the stylesheet instruction has to stand before the root element.
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml",
                                                   u"version='1.0' encoding='utf-8' standalone='yes'"));
    // This link serves a program that opens the XML itself. writeNCStatsPage does not follow it
    // but loads ncstats2html.xsl from the stylesheet folder.
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml-stylesheet",
                                                   u"type='text/xsl' href='nc-stats.xsl'"));
    DOM::appendComment(
        document, DOM::createComment(document, u"Use a standards compliant web browser to view this file"));
    DOM::appendComment(document,
                       DOM::createComment(document, Product::getTitle() + u" " + Product::getVersionText()));

    const DOM::Node root = DOM::createElement(document, u"nc-stats", getNCStatsNamespace());
    setElementAttribute(root, u"version", u"1.0");
    DOM::appendRootElement(document, root);

    const DOM::Node text = DOM::createElement(document, u"description", getNCStatsNamespace());
    // As a text node the description is taken literally, so characters such as < or & in it cannot
    // turn into markup.
    DOM::appendText(text, DOM::createTextNode(document, description));
    DOM::appendElement(root, text);

    const Forms f(unit);
    const BoundingBox3D box = s.getBoundingBox();
    appendElement(document, root, u"bounding-box",
                  {{u"x-minimum", f.length(box.minimum.x)},
                   {u"x-maximum", f.length(box.maximum.x)},
                   {u"y-minimum", f.length(box.minimum.y)},
                   {u"y-maximum", f.length(box.maximum.y)},
                   {u"z-minimum", f.length(box.minimum.z)},
                   {u"z-maximum", f.length(box.maximum.z)}});
    // Arcs are the clockwise and counter-clockwise moves together. With 10 linear moves, 3 + 2
    // arcs and 1 tool change, entities is 16; the rapid, lead and cutting counts do not enter that
    // sum.
    const int arcs = s.cwMoves + s.ccwMoves;
    appendElement(document, root, u"counts",
                  {{u"entities", Forms::count(s.linearMoves + arcs + s.toolChanges)},
                   {u"tool-changes", Forms::count(s.toolChanges)},
                   {u"rapid-moves", Forms::count(s.rapidMoves)},
                   {u"lead-moves", Forms::count(s.leadMoves)},
                   {u"cutting-moves", Forms::count(s.cuttingMoves)},
                   {u"linear-moves", Forms::count(s.linearMoves)},
                   {u"circular-moves", Forms::count(arcs)},
                   {u"rapid-fragments", Forms::count(s.rapidFragments)},
                   {u"lead-fragments", Forms::count(s.leadFragments)},
                   {u"cutting-fragments", Forms::count(s.cuttingFragments)}});
    // The total is formed from the linear and circular distances, 120 + 30 giving 150, and not
    // from the rapid, lead and cutting ones above it.
    appendElement(document, root, u"distances",
                  {{u"rapid-distance", f.length(s.rapidDistance)},
                   {u"lead-distance", f.length(s.leadDistance)},
                   {u"cutting-distance", f.length(s.cuttingDistance)},
                   {u"total-distance", f.length(s.linearDistance + s.circularDistance)},
                   {u"linear-distance", f.length(s.linearDistance)},
                   {u"circular-distance", f.length(s.circularDistance)}});
    // Slopes are written as they are, since the length factor must not be applied to them.
    appendElement(document, root, u"slope",
                  {{u"minimum", Forms::raw(s.minimumSlope)}, {u"maximum", Forms::raw(s.maximumSlope)}});
    // A feedrate is a length per time, so it is scaled like a length. The feed time does not
    // depend on the unit and is multiplied by 60, which turns 1.5 into 90.
    appendElement(document, root, u"feed",
                  {{u"minimum-feedrate", f.length(s.minimumFeedrate)},
                   {u"maximum-feedrate", f.length(s.maximumFeedrate)},
                   {u"average-feedrate", f.length(s.getAverageFeedrate())},
                   {u"feed-time", Forms::raw(s.feedTime * 60.0)}});
    // Without arcs there is no move from which the smallest and largest sweep, chord or radius
    // could come, so the whole element is left out. Whatever reads the document has to allow for
    // that.
    if (arcs != 0) {
        appendElement(document, root, u"circular-moves",
                      {{u"xy-moves", Forms::count(s.xyMoves)},
                       {u"xz-moves", Forms::count(s.xzMoves)},
                       {u"yz-moves", Forms::count(s.yzMoves)},
                       {u"ccw-moves", Forms::count(s.ccwMoves)},
                       {u"cw-moves", Forms::count(s.cwMoves)},
                       {u"minimum-sweep", Forms::raw(s.minimumSweep)},
                       {u"maximum-sweep", Forms::raw(s.maximumSweep)},
                       {u"minimum-chord", f.length(s.minimumChord)},
                       {u"maximum-chord", f.length(s.maximumChord)},
                       {u"minimum-radius", f.length(s.minimumRadius)},
                       {u"maximum-radius", f.length(s.maximumRadius)}});
    }
    return document;
}

// False means that the page was not completed. The error text is filled by a failed stylesheet
// load or transformation; the other failures return without touching it, so it may still be empty.
bool writeNCStatsPage(const std::u16string& outputPath, const DOM::Node& source, int32_t unit,
                      std::u16string& error) {
    const DOM::Node document = source;  // held until the page is written
    const std::u16string stylesheetFolder = report::getStylesheetFolder();
    XSLTransform transform;
    if (!transform.create()) {
        return false;
    }
    const DOM::Node stylesheet = DOM::createFreeThreadedDocument();
    if (stylesheet.isEmpty()) {
        return false;
    }
    const Locale* locale = getCurrentLocale();
    // A parameter is added only when it has a value. By the rules of XSLT, one that is not passed
    // keeps the default declared in the stylesheet, which an empty string would override.
    if (locale != nullptr && !locale->getSource().empty()) {
        transform.addParameter(u"locale-url", pathToFileUrl(locale->getSource(), true), u"");
    }
    if (const std::u16string name = Locale::getDescription(locale); !name.empty()) {
        transform.addParameter(u"locale-name", name, u"");
    }
    if (const std::u16string country = Locale::getCountry(locale); !country.empty()) {
        transform.addParameter(u"locale-country", country, u"");
    }
    // Every unit other than millimetres gets the inch sign. The text is only a label, as the
    // numbers in the document are converted already.
    transform.addParameter(u"unit", unit == UNIT_MILLIMETERS ? u"mm" : u"\"", u"");

    const std::u16string stylesheetPath = combinePath(stylesheetFolder, u"ncstats2html.xsl");
    if (!isFile(stylesheetPath)) {
        return false;
    }
    if (!report::loadStylesheet(stylesheet, stylesheetPath, error)) {
        return false;
    }
    // A stylesheet that does not compile leaves the template empty, and the
    // transformation below fails with its own text.
    transform.setStylesheet(stylesheet);

    ReplacingFileOutputStream output(outputPath);
    try {
        // Both failure paths return before commit, which is reached only when the whole
        // transformation has succeeded. A transformation error passes its details to the text,
        // while other exceptions give the general one.
        transform.transform(document, output);
    } catch (const DOM::XSLTException& e) {
        error = report::transformFailureText(&e);
        return false;
    } catch (const Exception&) {
        error = report::transformFailureText(nullptr);
        return false;
    }
    output.commit();
    // The style sheet for the page's looks is put into the page's own folder, and only once the
    // page is committed. No result of the copy is looked at, so the function still reports
    // success.
    report::copyCompanion(combinePath(stylesheetFolder, u"ncstats.css"),
                          combinePath(getFolder(outputPath), u"ncstats.css"));
    return true;
}

bool writeNCStatsReport(const std::u16string& outputPath, const DOM::Node& document, int32_t unit) {
    std::u16string error;
    const bool written = writeNCStatsPage(outputPath, document, unit, error);
    // A failure without a text shows no box; the caller learns of it from the returned value
    // alone.
    if (!written && !error.empty()) {
        showHostMessage(error, getMessageText(analysisCaption));
    }
    return written;
}
