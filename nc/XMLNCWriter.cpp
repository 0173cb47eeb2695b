/*
 * Formats the calls of an NC program as XML text and passes each finished line to a buffered
 * stream. Numbers and texts go through small append helpers that drop residues, choose the digits
 * and escape markup. A move is put together in one shared line buffer: a first step opens the
 * element, further steps add attributes, and a last one closes and sends it. Position, direction,
 * feed and compensation side are remembered between moves, so that an unchanged value can be left
 * out. The context has to arrive before the moves it governs, because its unit sets their
 * decimals.
 */
#include "nc/XMLNCWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/Variant.h"
#include "geometry/Math.h"
#include "geometry/NCTool.h"
#include "nc/NCMoveFlags.h"

namespace {

// Reserved once per document; move lines rarely reach it.
constexpr size_t LINE_RESERVE = 1024;

// Indexed by the tool's numeric coolant value, so the order of the entries is part of the mapping:
// 0 gives "disabled", 4 gives "air".
const char* const coolantNames[] = {
    "disabled", "flood", "mist", "tool", "air", "air through tool", "suction", "flood mist", "flood tool",
};

// No negative zero and no residue such as 1e-17 in the document.
double band(double value) { return Math::isZero(value) ? 0.0 : value; }

// "%g": six significant digits, exponent form for very small and very large
// magnitudes, whatever the process locale.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    // to_chars writes no terminating zero; the end of the text is result.ptr.
    out.append(buffer, result.ptr);
}

// The largest value, 4294967295, has ten digits and fits the buffer.
void appendUnsigned(std::string& out, uint32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// Decimals a coordinate keeps so that it is off by less than a millionth of a
// millimetre: 1e-6 mm, or 1e-8 in (2.5e-7 mm).
int coordinateDecimals(int32_t unit) { return unit == UNIT_INCHES ? 8 : 6; }

// 10^-2 to 10^16: the magnitudes from which a coordinate takes one digit more.
constexpr int kPowerOfTenOffset = 2;
// Ascending, with 10^e at index e + kPowerOfTenOffset. The digit loop in appendCoordinate stops at
// the first entry above the magnitude, so the order must hold.
constexpr double kPowersOfTen[] = {1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// A coordinate in the "%g" form with as many significant digits as its whole
// part needs beside those decimals: six as before up to magnitude 1 (which keeps
// the decimals already), more further out, so that a part 100 m from the
// origin keeps its micrometres. A double holds no more than 17.
void appendCoordinate(std::string& out, double value, int decimals) {
    // Banded first, so that a residue is written as 0 and does not take part in the choice of
    // digits.
    value = band(value);
    // Six digits keep the decimals below 10^(6 - decimals); each power of ten
    // from there on takes one digit more.
    int digits = 6;
    const double magnitude = std::fabs(value);
    // In millimetres the loop starts at 10^0: 123.4567891 passes 1, 10 and 100, takes 9 digits and
    // becomes 123.456789. In inches it starts at 10^-2: 0.5 passes 0.01 and 0.1 and takes 8
    // digits, which reach the eighth decimal.
    for (size_t power = static_cast<size_t>(6 - decimals + kPowerOfTenOffset);
         power < std::size(kPowersOfTen) && digits < 17 && magnitude >= kPowersOfTen[power]; ++power)
        ++digits;
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, digits);
    out.append(buffer, result.ptr);
}

// Three banded numbers separated by blanks.
void appendTriple(std::string& out, const char* attribute, const Vector3D& v) {
    // The attribute text brings its own leading blank, name and opening quote, as in " normal='";
    // the closing quote is added here.
    out += attribute;
    appendNumber(out, band(v.x));
    out.push_back(' ');
    appendNumber(out, band(v.y));
    out.push_back(' ');
    appendNumber(out, band(v.z));
    out.push_back('\'');
}

// A point: three coordinates separated by blanks.
void appendCoordinates(std::string& out, const Vector3D& p, int decimals) {
    appendCoordinate(out, p.x, decimals);
    out.push_back(' ');
    appendCoordinate(out, p.y, decimals);
    out.push_back(' ');
    appendCoordinate(out, p.z, decimals);
}

// For setContext, whose format string needs finished texts for its '%s' places.
std::string pointText(const Vector3D& p, int decimals) {
    std::string out;
    appendCoordinates(out, p, decimals);
    return out;
}

// Straight into the line: a point is written for every move.
void appendPoint(std::string& out, const char* attribute, const Vector3D& p, int decimals) {
    out += attribute;
    appendCoordinates(out, p, decimals);
    out.push_back('\'');
}

// Narrow texts are in the process's code page, which is UTF-8: valid text is
// taken as it stands, anything else is converted (invalid bytes become U+FFFD).
std::string_view asUTF8(const char* text, std::string& scratch) {
    // A null text counts as empty. Otherwise the view points either into the caller's text or into
    // scratch, so both must outlive its use.
    if (text == nullptr)
        return {};
    std::string_view view(text);
    if (isValidUTF8(view))
        return view;
    scratch = toUTF8(toWide(view));
    return scratch;
}

// UTF-8 text for an attribute value or element content.
void appendEscaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte characters, 0x80 and above, pass the test for
        // control characters below; as negative values they would be dropped.
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            // References, so that a reader's normalisation keeps them.
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                if (c < 0x20)
                    break;  // not an XML 1.0 character
                // U+FFFE and U+FFFF are not XML 1.0 characters either.
                if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
                    // The two code points are EF BF BE and EF BF BF, which the mask 0xFE folds
                    // into one comparison; U+FFFD ends in BD and stays. Two bytes are skipped here
                    // and the loop's own step skips the third.
                    i += 2;
                    break;
                }
                out.push_back(static_cast<char>(c));
        }
    }
}

// The scratch string lives in this function because asUTF8 may return a view into it; the escaped
// copy is finished before it goes away.
std::string escapedNarrow(const char* text) {
    std::string scratch;
    std::string out;
    appendEscaped(out, asUTF8(text, scratch));
    return out;
}

std::string escapedWide(const std::u16string& text) {
    std::string out;
    appendEscaped(out, toUTF8(text));
    return out;
}

const char* unitWord(int32_t unit) { return unit == UNIT_INCHES ? "inches" : "millimeters"; }

// A value beyond the table gives an empty word instead of a read past its end.
const char* coolantWord(uint32_t coolant) {
    return coolant < std::size(coolantNames) ? coolantNames[coolant] : "";
}

// The nine elements column by column.
void appendColumns(double (&out)[9], const Matrix3x3& m) {
    // Matrix3x3::get takes the column first. Column 1, row 2 lands at index 5, so the plane
    // attributes list one whole column after another.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out[3 * column + row] = band(m.get(column, row));
}

}  // namespace

// The line end is set before the first line can be written, so it holds for the whole document.
XMLNCWriter::XMLNCWriter(OutputStream& target) : output_(&target) { output_.setLineEnd(kLineEndCRLF); }

void XMLNCWriter::writeLine(const std::string& text) { output_.writeLine(text.data(), text.size()); }

void XMLNCWriter::writeLine(const char* text) { output_.writeLine(text); }

// The flags, not the stored values, force the next move to write its attributes: after a reset a
// move to 0 0 0 still gets its end point. The compensation side has no flag; it restarts at 0, so
// a first move without compensation says nothing about it.
void XMLNCWriter::resetModalState() {
    position_ = Vector3D();
    positionSet_ = false;
    direction_ = Vector3D(0, 0, 1);
    directionSet_ = false;
    feed_ = -1;
    feedSet_ = false;
    compensationSide_ = 0;
}

bool XMLNCWriter::beginDocument() {
    resetModalState();
    line_.reserve(LINE_RESERVE);
    writeLine("<?xml version='1.0' encoding='utf-8' standalone='yes'?>");
    writeLine(std::string("<?xml-stylesheet href='") + NAMESPACE_BASE +
              "/xml/2004/nc/nc.xsl' type='text/xsl'?>");
    writeLine(std::string("<nc xmlns='") + NAMESPACE_BASE + "/xml/2004/nc' version='1.0'>");
    writeLine(std::string("<!-- VARNO - ") + MAKER_ADDRESS + " -->");
    writeLine("<meta>");
    // Counted from the Unix epoch instead of DateTime's own origin.
    int64_t timestamp = DateTime::now().getValue() - DateTime::kUnixEpoch;
    writeLine(formatPrintf("  <date timestamp='%I64d'/>", timestamp));
    writeLine("</meta>");
    return true;
}

// Escapes the name but puts the value in as it stands, so a caller must pass text that is already
// escaped or needs no escaping, such as a number.
void XMLNCWriter::writeParameter(const char* name, const std::string& value, const char* type) {
    std::string text = "<parameter name='" + escapedNarrow(name) + "' value='";
    text += value;
    text += "' type='";
    text += type;
    text += "'/>";
    writeLine(text);
}

bool XMLNCWriter::setFloatParameter(const char* name, double value) {
    std::string text;
    // Not banded, unlike coordinates: 1e-12 is written as 1e-12.
    appendNumber(text, value);
    writeParameter(name, text, "float");
    return true;
}

bool XMLNCWriter::setIntegerParameter(const char* name, int value) {
    writeParameter(name, std::to_string(value), "integer");
    return true;
}

bool XMLNCWriter::setWideStringParameter(const char* name, const char16_t* value) {
    // A null pointer is replaced before a string is built from it and gives an empty value.
    writeParameter(name, escapedWide(value == nullptr ? std::u16string() : std::u16string(value)), "string");
    return true;
}

bool XMLNCWriter::setStringParameter(const char* name, const char* value) {
    writeParameter(name, escapedNarrow(value), "string");
    return true;
}

bool XMLNCWriter::setContext(const NCContext& context) {
    // Kept because beginMove and appendArc take the decimals of later points from its unit.
    context_ = context;
    double plane[9];
    double workPlane[9];
    appendColumns(plane, context.plane);
    appendColumns(workPlane, context.workPlane);
    const int decimals = coordinateDecimals(context.unit);
    // The texts from pointText are temporaries; they live until the end of this statement, long
    // enough for the formatting. The arguments must stay in the order of the placeholders. The
    // element is left open for the optional attributes below.
    std::string text = formatPrintf(
        "<context unit='%s' compensation='%s' origin='%s' plane='%g %g %g %g %g %g %g %g %g' "
        "wcs-origin='%s' wcs-plane='%g %g %g %g %g %g %g %g %g' work-offset='%d'",
        unitWord(context.unit), context.compensation == 0 ? "tip" : "center",
        pointText(context.origin, decimals).c_str(), plane[0], plane[1], plane[2], plane[3], plane[4],
        plane[5], plane[6], plane[7], plane[8], pointText(context.workOrigin, decimals).c_str(), workPlane[0],
        workPlane[1], workPlane[2], workPlane[3], workPlane[4], workPlane[5], workPlane[6], workPlane[7],
        workPlane[8], context.workOffset);
    if (context.axisSubstitution) {
        text += " axis-substitution='yes'";
        // The radius is the reciprocal of the scale: a scale of 0.04 gives 25.
        text += format(" axis-substitution-radius='%1'", Variant(1.0 / context.axisSubstitutionScale));
    }
    text += "/>";
    writeLine(text);
    return true;
}

namespace {

// Without sections the enclosing element is left out as well, so no empty shaft or holder appears.
// The sections keep the order of the vector.
void writeSectionList(BufferedOutputStream& output, const char* start, const char* end,
                      const std::vector<ToolGeometry::Section>& sections) {
    if (sections.empty())
        return;
    output.writeLine(start);
    for (const ToolGeometry::Section& section : sections) {
        std::string line = formatPrintf("    <section diameter='%g' length='%g'/>", band(section.diameter),
                                        band(section.length));
        output.writeLine(line.data(), line.size());
    }
    output.writeLine(end);
}

// The element name is inserted unescaped and must be a valid XML name; only the text is escaped.
// An empty text writes no element.
void writeTextElement(BufferedOutputStream& output, const char* name, const std::u16string& text) {
    if (text.empty())
        return;
    std::string line = std::string("  <") + name + ">" + escapedWide(text) + "</" + name + ">";
    output.writeLine(line.data(), line.size());
}

}  // namespace

bool XMLNCWriter::setTool(const NCTool& tool) {
    // The arguments follow the placeholders one for one, so an attribute added to the text needs
    // its value at the same place in the list. The lengths are in the tool's own unit, which is
    // written with them and may differ from the context's. The element stays open for the child
    // lines below.
    writeLine(formatPrintf(
        "<tool type='%s' number='%u' diameter='%g' corner-radius='%g' taper-angle='%g' flute-length='%g' "
        "shoulder-length='%g' body-length='%g' shaft-diameter='%g' thread-pitch='%g' diameter-offset='%u' "
        "length-offset='%u' spindle-rpm='%g' spindle-direction='%s' coolant='%s' unit='%s'>",
        getToolTypeWord(tool.type), tool.number, band(tool.diameter), band(tool.cornerRadius),
        band(tool.taperAngle), band(tool.fluteLength), band(tool.shoulderLength), band(tool.bodyLength),
        band(tool.getShaftDiameter()), band(tool.threadPitch), static_cast<uint32_t>(tool.diameterOffset),
        static_cast<uint32_t>(tool.lengthOffset), tool.spindleSpeed, tool.clockwise ? "cw" : "ccw",
        coolantWord(tool.coolant), unitWord(tool.unit)));
    writeTextElement(output_, "comment", tool.description);
    writeTextElement(output_, "vendor", tool.manufacturer);
    writeTextElement(output_, "product", tool.productId);
    writeSectionList(output_, "  <shaft>", "  </shaft>", tool.shaftSections);
    writeSectionList(output_, "  <holder>", "  </holder>", tool.holderSections);
    writeLine("</tool>");
    return true;
}

bool XMLNCWriter::toolChange() {
    writeLine("<tool-change/>");
    // The next move with a feed writes it again even if it is unchanged; position, direction and
    // compensation side stay known.
    feed_ = -1;
    feedSet_ = false;
    return true;
}

bool XMLNCWriter::beginSection() {
    writeLine("<section>");
    // The first move of a section thus states its end point, and its feed if it has one, without
    // leaning on the section before.
    resetModalState();
    return true;
}

bool XMLNCWriter::beginGroup(const char* id) {
    writeLine("<group id='" + escapedNarrow(id) + "'>");
    return true;
}

bool XMLNCWriter::endGroup() {
    writeLine("</group>");
    return true;
}

bool XMLNCWriter::endSection() {
    writeLine("</section>");
    return true;
}

bool XMLNCWriter::dwell(double time, uint32_t flags) {
    // The flag decides what the number means, and the attribute's name carries that to the reader.
    std::string text = (flags & NCDwellFlags::REVOLUTIONS) != 0 ? "<dwell revolutions='" : "<dwell seconds='";
    appendNumber(text, band(time));
    text += "'/>";
    writeLine(text);
    return true;
}

// Starts the shared line and leaves the element open, so each call needs a matching endMove. A
// move to the remembered position gets no end point.
void XMLNCWriter::beginMove(const char* element, const Vector3D& to) {
    line_.clear();
    line_ += element;
    if (!positionSet_ || to != position_)
        appendPoint(line_, " to='", to, coordinateDecimals(context_.unit));
    position_ = to;
    positionSet_ = true;
}

// Remembers the direction even when it is not written, so that the next five-axis move compares
// with it.
void XMLNCWriter::appendDirection(const Vector3D& direction) {
    if (!directionSet_ || direction != direction_)
        appendTriple(line_, " direction='", direction);
    direction_ = direction;
    directionSet_ = true;
}

// For moves that carry no direction. With none known yet, 0 0 1 becomes the current one, so a
// following five-axis move along 0 0 1 writes no direction; a known direction stays in force.
void XMLNCWriter::keepDirection() {
    if (!directionSet_) {
        direction_ = Vector3D(0, 0, 1);
        directionSet_ = true;
    }
}

// Neither value is modal: the centre is written for every arc, and a missing normal means 0 0 1
// whatever the arc before had.
void XMLNCWriter::appendArc(const Vector3D& center, const Vector3D& normal) {
    appendPoint(line_, " center='", center, coordinateDecimals(context_.unit));
    if (normal != Vector3D(0, 0, 1))
        appendTriple(line_, " normal='", normal);
}

void XMLNCWriter::appendFeed(double feed) {
    // Compares the feed as given; banding affects only the written text.
    if (!feedSet_ || feed != feed_) {
        line_ += " feed='";
        appendNumber(line_, band(feed));
        line_.push_back('\'');
    }
    feed_ = feed;
    feedSet_ = true;
}

void XMLNCWriter::endMove(uint32_t flags, bool circle) {
    if (circle)
        line_ += " circle='yes'";
    if ((flags & NCMoveFlags::START) != 0)
        line_ += " start='yes'";
    if ((flags & NCMoveFlags::END) != 0)
        line_ += " end='yes'";
    int side = NCMoveFlags::getCompensation(flags);
    // Only a change is written. The sides 0, 1, 1, 0 on successive moves give nothing, 'left',
    // nothing and 'off'.
    if (side != compensationSide_) {
        compensationSide_ = side;
        line_ += side == 1   ? " compensation='left'"
                 : side == 2 ? " compensation='right'"
                             : " compensation='off'";
    }
    line_ += "/>";
    writeLine(line_);
}

bool XMLNCWriter::rapid(const Vector3D& to, uint32_t flags) {
    beginMove("<rapid", to);
    keepDirection();
    endMove(flags, false);
    // Cleared after the line is sent, so a linear move at 500, a rapid and another linear at 500
    // write the feed twice.
    feed_ = -1;
    feedSet_ = false;
    return true;
}

bool XMLNCWriter::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    beginMove("<rapid5d", to);
    appendDirection(direction);
    endMove(flags, false);
    feed_ = -1;
    feedSet_ = false;
    return true;
}

bool XMLNCWriter::linear(const Vector3D& to, double feed, uint32_t flags) {
    beginMove("<linear", to);
    keepDirection();
    appendFeed(feed);
    endMove(flags, false);
    return true;
}

bool XMLNCWriter::linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) {
    beginMove("<linear5d", to);
    appendDirection(direction);
    appendFeed(feed);
    endMove(flags, false);
    return true;
}

// Common path of arcs and full circles; they differ only in the element's name and in the circle
// attribute that endMove adds.
bool XMLNCWriter::writeArc(const char* element, const Vector3D& center, const Vector3D& to,
                           const Vector3D& normal, double feed, uint32_t flags, bool circle) {
    beginMove(element, to);
    keepDirection();
    appendArc(center, normal);
    appendFeed(feed);
    endMove(flags, circle);
    return true;
}

bool XMLNCWriter::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                        uint32_t flags) {
    return writeArc("<arc-cw", center, to, normal, feed, flags, false);
}

bool XMLNCWriter::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                         uint32_t flags) {
    return writeArc("<arc-ccw", center, to, normal, feed, flags, false);
}

bool XMLNCWriter::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                           double feed, uint32_t flags) {
    beginMove("<circular", to);
    keepDirection();
    appendArc(center, normal);
    // The sweep sits between the arc's geometry and the feed, which is why this move does not go
    // through writeArc.
    line_ += " sweep='";
    appendNumber(line_, band(sweep));
    line_.push_back('\'');
    appendFeed(feed);
    endMove(flags, false);
    return true;
}

bool XMLNCWriter::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                           uint32_t flags) {
    // A full circle uses the same element as an arc and is told apart by circle='yes'.
    return writeArc("<arc-cw", center, to, normal, feed, flags, true);
}

bool XMLNCWriter::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                            uint32_t flags) {
    return writeArc("<arc-ccw", center, to, normal, feed, flags, true);
}

bool XMLNCWriter::lineNumber(uint32_t number) {
    std::string text = "<line number='";
    appendUnsigned(text, number);
    text += "'/>";
    writeLine(text);
    return true;
}

bool XMLNCWriter::endDocument() {
    writeLine("</nc>");
    // Lines may still be waiting in the buffer; this hands them to the target without relying on
    // the writer's destruction.
    output_.flush();
    return true;
}
