/*
 * Turns HTML text into pixels and text positions through litehtml: load bounds the markup and
 * parses it, layout sets it to a width, and draw paints it into the caller's surface. Before
 * parsing, boundMarkup cuts a page that passes its limits and rewrites its styles into forms the
 * engine can lay out. While it works, the engine calls back into Container for fonts, pictures,
 * imported sheets and painting, and Container keeps the state that belongs to the loaded page.
 * Sizes and places come from the last layout, so layout has to follow load, and the painting
 * callbacks do nothing unless draw has set a surface. takeLink and overLink read what the engine
 * reported during the mouse calls.
 */
#include "platform/ui/controls/HtmlPage.h"

#include <litehtml/litehtml.h>
// The text element's class, which needs the engine's declarations first.
#include <litehtml/el_text.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "platform/ui/gdi/PageFonts.h"
#include "platform/ui/gdi/Png.h"

namespace platform::ui::detail {

namespace {

// What a browser gives every page before its own style sheets.
constexpr char kDefaultStyles[] = R"(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, noframes, ol, p, ul, menu, dir, hr, pre, article, aside, footer, header, hgroup, main, nav, section,
figure, figcaption, details, summary, legend { display: block; }
head, meta, title, link, style, script, base, template, noscript, option, datalist, input[type="hidden"] { display: none; }
html { position: relative; }
body { margin: 8px; }
p, dl, multicol, blockquote, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
center { text-align: center; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
span, b, strong, i, em, a, u, s, small, big, code, tt, kbd, samp, sub, sup, font, label, abbr { display: inline; }
small { font-size: smaller; }
big { font-size: larger; }
br { display: inline-block; }
img { display: inline-block; }
img[align="right"] { float: right; }
img[align="left"] { float: left; }
hr { margin: 0.5em auto; border-style: inset; border-width: 1px; color: gray; }
pre, xmp, plaintext, listing { font-family: monospace; white-space: pre; margin: 1em 0; }
tt, code, kbd, samp { font-family: monospace; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle; }
thead { display: table-header-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
td[nowrap], th[nowrap] { white-space: nowrap; }
ul, menu, dir { list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ol ol, ol ul, ul ol, ul ul { margin-top: 0; margin-bottom: 0; }
input, textarea, select, button { display: inline-block; }
)";

// One context serves every page: the function's static is built at the first call, so the default
// sheet is parsed once and not for each load.
litehtml::context& engineContext() {
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(kDefaultStyles);
        return made;
    }();
    return context;
}

// Only the text's side is lowered, so `word` has to be given in lower case. It is a test for a
// prefix: what follows the word is left to the caller. A text that ends before the word does is no
// match, which keeps the reads below inside the string.
bool startsWithNoCase(const std::string& text, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (at + n > text.size()) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// A number for the reader, one decimal below 10: not through the process
// locale, where a host's comma locale would make "4,0 MB".
std::string readable(double value) {
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    // 4 gives "4.0" and 12.6 gives "13".
    char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, value < 10 ? 1 : 0).ptr;
    return std::string(text, end);
}

// Counts in units of 1,048,576 bytes: 4194304 bytes become "4.0 MB".
std::string toMegabytes(size_t bytes) { return readable(static_cast<double>(bytes) / (1 << 20)) + " MB"; }

// 1500 ms become "1.5 s" and 20000 ms become "20 s".
std::string toSeconds(std::chrono::milliseconds time) {
    return readable(static_cast<double>(time.count()) / 1000) + " s";
}

// Flex and grid boxes, which the engine does not lay out (it would take them
// for inline boxes), as blocks and inline blocks: their children then stack.
void blockForUnsupportedDisplay(std::string& css) {
    size_t at = 0;
    while ((at = css.find("display", at)) != std::string::npos) {
        // Steps past the word before anything is tested, so that each `continue` below goes on
        // searching behind it and the loop comes to an end.
        at += 7;
        size_t value = css.find_first_not_of(" \t\r\n", at);
        // Without a colon the word is something else, such as part of a selector, and stays as it
        // is.
        if (value == std::string::npos || css[value] != ':') {
            continue;
        }
        value = css.find_first_not_of(" \t\r\n", value + 1);
        if (value == std::string::npos) {
            break;
        }
        // The prefix is measured apart from the kind, so that one comparison serves "flex" and
        // "inline-flex" alike. After a match of seven characters `kind` is at most the string's
        // size, a position compare still accepts.
        const bool inlineBox = css.compare(value, 7, "inline-") == 0;
        const size_t kind = value + (inlineBox ? 7 : 0);
        const size_t length = css.compare(kind, 4, "flex") == 0 || css.compare(kind, 4, "grid") == 0 ? 4 : 0;
        const size_t end = kind + length;
        // The keyword has to end here: a longer word that only begins with it, such as "flexible"
        // or "grid-x", is not replaced.
        if (length == 0 || (end < css.size() && (std::isalnum(static_cast<unsigned char>(css[end])) ||
                                                 css[end] == '-' || css[end] == '_'))) {
            continue;
        }
        const std::string replacement = inlineBox ? "inline-block" : "block";
        css.replace(value, end - value, replacement);
        // The replacement differs in length from what it replaces ("flex" to "block" adds one
        // character), so the search goes on from its new end.
        at = value + replacement.size();
    }
}

// The declarations of a rule by property name (lower case), their values trimmed.
std::map<std::string, std::string> declarationsOf(const std::string& block) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < block.size()) {
        // The last declaration may lack its semicolon; the "not found" value then becomes the end
        // of the block. A missing colon gives the largest size_t, which fails the test below, so
        // such a piece is skipped.
        const size_t end = std::min(block.find(';', start), block.size());
        const size_t colon = block.find(':', start);
        if (colon < end) {
            const auto trim = [](std::string text) {
                const size_t first = text.find_first_not_of(" \t\r\n");
                const size_t last = text.find_last_not_of(" \t\r\n");
                return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            };
            std::string name = trim(block.substr(start, colon - start));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // A property declared twice keeps its later value, as in CSS.
            out[name] = trim(block.substr(colon + 1, end - colon - 1));
        }
        start = end + 1;
    }
    return out;
}

// Rules for the children of a flex or grid box, which the engine does not
// lay out (the box itself becomes a block): a flex row becomes a line of
// inline blocks, aligned as the box aligns them, its gap between them and
// wrapping where the line is full, as a browser shows it; the children of a
// column or a grid stack, the gap between them. Empty for other rules.
std::string childRulesOf(const std::string& selectors, const std::string& block) {
    // Must see the block before blockForUnsupportedDisplay has changed it: once "flex" reads
    // "block" there is nothing left to recognise here.
    const std::map<std::string, std::string> declarations = declarationsOf(block);
    // A property that is not declared reads as an empty string, which the tests below take for
    // "not set".
    const auto value = [&](const char* name) {
        const auto found = declarations.find(name);
        return found != declarations.end() ? found->second : std::string();
    };
    const std::string display = value("display");
    const bool flex = display == "flex" || display == "inline-flex";
    if (!flex && display != "grid" && display != "inline-grid") {
        return {};
    }
    // A gap of plain lengths only ("1em", "12px 2%"), as it goes into rules made here.
    const auto length = [](const std::string& text) {
        // Parentheses, blanks, signs and braces all fail the test, so a value such as "calc(1em +
        // 2px)" counts as no gap, and nothing that could end the generated declaration or rule
        // gets into it.
        return !text.empty() &&
               text.find_first_not_of("0123456789.abcdefghijklmnopqrstuvwxyz%") == std::string::npos;
    };
    // The shorthand gives the row gap first and the column gap second: "10px 20px" is 10px between
    // rows and 20px between columns, while a single value serves for both.
    std::string gap = value("gap");
    const size_t space = gap.find_first_of(" \t");
    std::string rowGap = gap.substr(0, space);
    // Values arrive trimmed, so when there is a blank inside the shorthand, something other than a
    // blank follows it and the second search finds it.
    std::string columnGap =
        space == std::string::npos ? rowGap : gap.substr(gap.find_first_not_of(" \t", space));
    // The longhand properties take the place of their half of the shorthand.
    if (!value("row-gap").empty()) {
        rowGap = value("row-gap");
    }
    if (!value("column-gap").empty()) {
        columnGap = value("column-gap");
    }
    rowGap = length(rowGap) ? rowGap : std::string();
    columnGap = length(columnGap) ? columnGap : std::string();
    // An undeclared direction is an empty string and so counts as a row, the CSS default.
    // Comparing six characters takes in "column-reverse" as well.
    const bool row = flex && value("flex-direction").compare(0, 6, "column") != 0;
    std::string declared;
    if (row) {
        const std::string align = value("align-items");
        // For the selector "nav" with "display: flex; gap: 8px" this gives "display: inline-block;
        // vertical-align: top; margin-right: 8px; margin-bottom: 8px;", which is then applied to
        // "nav > *". An alignment not listed here falls back to the top.
        declared = "display: inline-block; vertical-align: " +
                   std::string(align == "center"                       ? "middle"
                               : align == "flex-end" || align == "end" ? "bottom"
                               : align == "baseline"                   ? "baseline"
                                                                       : "top") +
                   ";" + (columnGap.empty() ? "" : " margin-right: " + columnGap + ";") +
                   (rowGap.empty() ? "" : " margin-bottom: " + rowGap + ";");
    } else if (!rowGap.empty()) {
        declared = "margin-bottom: " + rowGap + ";";
    } else {
        // A column or a grid without a usable gap needs no rule, since its children stack as soon
        // as the box itself is a block.
        return {};
    }
    // Each selector of the list for its children (or its child tables).
    const auto ofChildren = [&](const char* child) {
        // The child part has to be added to each selector of the list: "a, b" becomes "a > *, b >
        // *". Added once at the end it would leave "a" itself as a target of the rule.
        std::string children;
        size_t start = 0;
        while (start < selectors.size()) {
            const size_t end = std::min(selectors.find(',', start), selectors.size());
            const size_t first = selectors.find_first_not_of(" \t\r\n", start);
            const size_t last = selectors.find_last_not_of(" \t\r\n", end - 1);
            // Passes over blank entries, as between two commas. In those the search backwards may
            // land before the entry's start, or run over the whole text when `end` is 0, so both
            // ends are checked.
            if (first < end && last != std::string::npos && last >= first) {
                children += (children.empty() ? "" : ", ") + selectors.substr(first, last - first + 1) +
                            " > " + child;
            }
            start = end + 1;
        }
        return children;
    };
    const std::string children = ofChildren("*");
    // Without a selector, the declarations would stand in a rule of their own with nothing in
    // front of the brace.
    if (children.empty()) {
        return {};
    }
    // Tables in the line as tables, their borders collapsing as they ask.
    return "\n" + children + " { " + declared + " }\n" +
           (row ? ofChildren("table") + " { display: inline-table; }\n" : std::string());
}

// A style sheet as the engine can lay it out: after each rule for a flex
// or grid box, the rules for its children (above); then the boxes as blocks.
void adaptStyleSheet(std::string& css) {
    // Comments out first, so that the rules are found whole.
    for (size_t at = css.find("/*"); at != std::string::npos; at = css.find("/*", at)) {
        // A comment that is not closed runs to the end of the sheet. The blank put in its place
        // keeps the words on both sides from joining into one.
        const size_t end = css.find("*/", at + 2);
        css.replace(at, end == std::string::npos ? css.size() - at : end + 2 - at, " ");
    }
    // Where the selectors of the next rule begin: behind the last semicolon, closing brace, or
    // opening brace of a group.
    size_t prelude = 0;
    for (size_t at = 0; at < css.size(); ++at) {
        const char c = css[at];
        if (c == ';' || c == '}') {
            prelude = at + 1;
        } else if (c == '{') {
            const std::string selectors = css.substr(prelude, at - prelude);
            // Only the group's opening is stepped over, not its body, so rules inside @media are
            // adapted too and their child rules land inside the same group, under the same
            // condition.
            if (selectors.find('@') != std::string::npos) {
                // A group (@media): its rules follow.
                prelude = at + 1;
                continue;
            }
            // The body of a plain rule ends at the next closing brace. When there is none the
            // sheet is cut off inside the rule, and there is no place to insert after.
            const size_t close = css.find('}', at + 1);
            if (close == std::string::npos) {
                break;
            }
            const std::string children = childRulesOf(selectors, css.substr(at + 1, close - at - 1));
            css.insert(close + 1, children);
            // Goes on behind the inserted rules, so they are not read as rules of the page. With
            // nothing inserted this is the closing brace itself, and the loop's step moves past
            // it.
            at = close + children.size();
            prelude = at + 1;
        }
    }
    // Comes last, because childRulesOf above recognises the boxes by the very values this
    // replaces.
    blockForUnsupportedDisplay(css);
}

// The style attribute's value inside a tag's text, adapted as above.
void adaptStyleAttribute(std::string& html, size_t tagStart, size_t& tagEnd) {
    // `tagEnd` is both input and output: it arrives as the position of the tag's '>' (or the
    // text's size when there is none) and is moved as the rewriting changes the text's length.
    // Only the display value is adapted, as an attribute has no selector from which rules for the
    // children could be built.
    size_t at = tagStart;
    while (true) {
        // Within the tag only: a search past it would read the rest of the page for every tag.
        at = std::string_view(html.data(), tagEnd).find("style", at);
        if (at == std::string_view::npos) {
            return;
        }
        // White space has to come before the word, so that a name that only ends in it, such as
        // "data-style", is passed over. The caller starts behind the tag's name, so there is a
        // character at `at - 1`.
        const bool attribute = std::isspace(static_cast<unsigned char>(html[at - 1])) != 0;
        at += 5;
        size_t equals = html.find_first_not_of(" \t\r\n", at);
        if (!attribute || equals >= tagEnd || html[equals] != '=') {
            continue;
        }
        const size_t quote = html.find_first_not_of(" \t\r\n", equals + 1);
        if (quote >= tagEnd || (html[quote] != '"' && html[quote] != '\'')) {
            continue;
        }
        // Looks beyond `tagEnd` on purpose: a '>' inside the quoted value is where the caller
        // believed the tag to end, and the value still has to be read whole.
        const size_t close = html.find(html[quote], quote + 1);
        if (close == std::string::npos) {
            return;
        }
        std::string value = html.substr(quote + 1, close - quote - 1);
        blockForUnsupportedDisplay(value);
        html.replace(quote + 1, close - quote - 1, value);
        const size_t moved = quote + 1 + value.size() + 1;
        // The end is searched anew from behind the closing quote, which takes account both of the
        // changed length and of a '>' within the value.
        tagEnd = html.find('>', moved);
        if (tagEnd == std::string::npos) {
            tagEnd = html.size();
        }
        at = moved;
    }
}

// 0xAARRGGBB pixels of a BMP file of 8, 24 or 32 bits, uncompressed.
bool decodeBmp(const std::string& bytes, PixelImage& image, int64_t maximumPixels) {
    // The file is little-endian. The cast to uint8_t comes first because char may be signed, and a
    // byte of 0x80 or more would otherwise spread its sign over the higher bits.
    const auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
    };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // 54 bytes are the file header of 14 and the smallest information header accepted below, of
    // 40, so every fixed position read from here on lies inside the data.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return false;
    }
    const uint32_t offset = u32(10);
    const uint32_t header = u32(14);
    const auto width = static_cast<int32_t>(u32(18));
    const auto signedHeight = static_cast<int32_t>(u32(22));
    const uint32_t bits = u16(28);
    const uint32_t compression = u32(30);
    // The smallest int32_t is refused because its absolute value does not fit the type, and
    // std::abs below would be undefined for it.
    if (header < 40 || width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN ||
        (compression != 0 && !(compression == 3 && bits == 32)) || (bits != 8 && bits != 24 && bits != 32)) {
        return false;
    }
    const int32_t height = std::abs(signedHeight);
    // Comes before anything is allocated, and multiplies in 64 bits, so a header that claims a
    // huge size costs nothing.
    if (int64_t{width} * height > maximumPixels) {
        return false;
    }
    // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, which round
    // up to 3 groups, or 12 bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // Divides the bytes that remain instead of multiplying the rows, so the test cannot overflow.
    // Once it holds, each pixel read in the loop below lies within the file.
    if (offset > bytes.size() || (bytes.size() - offset) / stride < static_cast<size_t>(height)) {
        return false;
    }
    std::vector<uint32_t> palette;
    if (bits == 8) {
        uint32_t colours = u32(46);
        // A count of 0 stands for the full 256 entries, and a larger count is of no use to an
        // index of one byte.
        colours = colours == 0 ? 256 : std::min<uint32_t>(colours, 256);
        const size_t start = 14 + size_t{header};
        // The palette has to end before the pixels begin. As `offset` is already known to lie
        // within the data, this also bounds the reads of the entries.
        if (start + 4 * size_t{colours} > offset) {
            return false;
        }
        for (uint32_t i = 0; i < colours; ++i) {
            palette.push_back(0xFF000000u | (u32(start + 4 * i) & 0xFFFFFF));
        }
    }
    PixelImage decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // A positive height means that the file holds its bottom row first. With a height of 10,
        // row 0 of the picture is then row 9 of the file; a negative height stores the rows from
        // the top.
        const size_t row = offset + stride * static_cast<size_t>(signedHeight > 0 ? height - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0xFF000000u;
            if (bits == 8) {
                const auto index = static_cast<uint8_t>(bytes[row + x]);
                // An index past the end of the palette keeps the opaque black set above instead of
                // reading outside the vector.
                pixel = index < palette.size() ? palette[index] : pixel;
            } else {
                const size_t at = row + static_cast<size_t>(x) * (bits / 8);
                // Only the three colour bytes are taken; the fourth byte of a 32-bit pixel is
                // ignored and the picture is opaque.
                pixel |= uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                         uint32_t(uint8_t(bytes[at + 2])) << 16;
            }
            decoded.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    // `image` is written only here, so the caller's picture is unchanged whenever false is
    // returned.
    image = std::move(decoded);
    return true;
}

// The picture's size from its PNG or BMP header, without decoding it.
bool pictureSize(const std::string& bytes, int64_t& width, int64_t& height) {
    // Goes through uint8_t for the same reason as in decodeBmp, and gives 64 bits so that the
    // shift by 24 stays positive.
    const auto byte = [&](size_t at) { return int64_t(uint8_t(bytes[at])); };
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        // The four bytes are first read as a signed 32-bit number, as a BMP may give a negative
        // height for rows stored from the top, and then widened, so that the absolute value of the
        // smallest one fits too.
        width = std::abs(
            int64_t{static_cast<int32_t>(byte(18) | byte(19) << 8 | byte(20) << 16 | byte(21) << 24)});
        height = std::abs(
            int64_t{static_cast<int32_t>(byte(22) | byte(23) << 8 | byte(24) << 16 | byte(25) << 24)});
        return true;
    }
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return false;
    }
    // PNG stores its numbers with the highest byte first, the opposite of BMP. Width and height
    // stand right behind the signature and the head of the first chunk.
    width = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
    height = byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23);
    return true;
}

// The number a span attribute ("colspan", "rowspan") of a tag gives, 1
// without one, read as the engine reads it (leading digits). A value past
// `maximum` is written as `maximum` into the tag, where `rewrite` is set.
int64_t spanAttribute(std::string& html, size_t tagStart, size_t& tagEnd, const char* name, int64_t maximum,
                      bool rewrite) {
    const size_t length = std::strlen(name);
    for (size_t at = tagStart; at + length < tagEnd; ++at) {
        // White space before the name sets the attribute apart from a longer name that ends in the
        // same letters. The '=' demanded below does the same for names that go on after it.
        if (!std::isspace(static_cast<unsigned char>(html[at])) || !startsWithNoCase(html, at + 1, name)) {
            continue;
        }
        size_t value = html.find_first_not_of(" \t\r\n", at + 1 + length);
        if (value >= tagEnd || html[value] != '=') {
            continue;
        }
        // The opening quote and a plus sign are stepped over together with the blanks, so
        // colspan=2, colspan="2" and colspan="+2" all give 2.
        value = html.find_first_not_of(" \t\r\n\"'+", value + 1);
        size_t end = value;
        while (end < tagEnd && std::isdigit(static_cast<unsigned char>(html[end]))) {
            ++end;
        }
        if (end == value) {
            return 1;
        }
        int64_t number = 0;
        // Stops as soon as the number passes the maximum, so that a long run of digits cannot
        // overflow it.
        for (size_t i = value; i < end && number <= maximum; ++i) {
            number = number * 10 + (html[i] - '0');
        }
        if (number > maximum) {
            number = maximum;
            if (rewrite) {
                const std::string written = std::to_string(maximum);
                // With a maximum of 1000, "20000" is read up to 2000, found too large and written
                // as "1000". The tag becomes one character shorter, and `tagEnd` moves back by one
                // with it.
                html.replace(value, end - value, written);
                tagEnd = tagEnd - (end - value) + written.size();
            }
        }
        // A span of 0 counts as 1, so a cell takes at least one column and one row.
        return std::max<int64_t>(1, number);
    }
    return 1;
}

// The cells of the table grids of markup as it is read: a grid is as wide as
// its widest row, where a cell spanning rows takes its columns in the rows
// below as well.
class TableCells {
public:
    // Tables nest, so the open ones form a stack, and rows and cells belong to the innermost.
    void table() { open_.emplace_back(); }
    void endTable() {
        if (!open_.empty()) {
            // The product is fixed when the table ends, and only the sum is kept. An end tag
            // without an open table changes nothing.
            closed_ += open_.back().rows * open_.back().widest;
            open_.pop_back();
        }
    }
    void row() {
        if (open_.empty()) {
            return;
        }
        Grid& grid = open_.back();
        ++grid.rows;
        // Spans that ended above this row give their columns back.
        while (!grid.spans.empty() && grid.spans.begin()->first < grid.rows) {
            grid.carried -= grid.spans.begin()->second;
            grid.spans.erase(grid.spans.begin());
        }
        // The row starts out with the columns that cells from above still cover, and its own cells
        // are added to them.
        grid.width = grid.carried;
        grid.widest = std::max(grid.widest, grid.width);
    }
    void cell(int64_t columns, int64_t rows) {
        if (open_.empty()) {
            return;
        }
        // A cell that comes before any row tag opens the first row itself; otherwise the table
        // would count as zero rows times its width.
        if (open_.back().rows == 0) {
            row();
        }
        Grid& grid = open_.back();
        grid.width += columns;
        grid.widest = std::max(grid.widest, grid.width);
        if (rows > 1) {
            // A cell of 1 column and 3 rows in row 1 is noted under row 3, the last it covers.
            // Rows 2 and 3 then start with one column taken, and row 4 gives it back because 3 is
            // less than 4.
            grid.spans[grid.rows + rows - 1] += columns;
            grid.carried += columns;
        }
    }
    // Takes in the tables still open at their present size, so that a limit is noticed in the
    // middle of a table and not only at its end.
    int64_t count() const {
        int64_t total = closed_;
        for (const Grid& grid : open_) {
            total += grid.rows * grid.widest;
        }
        return total;
    }

private:
    struct Grid {
        int64_t rows = 0;
        int64_t width = 0;
        int64_t widest = 0;
        // The sum of all columns in `spans`; row and cell have to change the two together.
        int64_t carried = 0;
        std::map<int64_t, int64_t> spans;  // the last row each span covers, and its columns
    };
    std::vector<Grid> open_;
    int64_t closed_ = 0;
};

// Mixes the colour over an opaque pixel, channel by channel. Adding 127 before the division rounds
// to the nearest value: white over black at alpha 128 gives (0 + 32640 + 127) / 255 = 128.
uint32_t blend(uint32_t under, const litehtml::web_color& colour, uint32_t alpha) {
    const auto mix = [&](uint32_t shift, uint32_t value) {
        const uint32_t old = (under >> shift) & 0xFF;
        return ((old * (255 - alpha) + value * alpha + 127) / 255) << shift;
    };
    return mix(16, colour.red) | mix(8, colour.green) | mix(0, colour.blue);
}

}  // namespace

// Resolves an address against a base one step at a time, from the case that replaces the most to
// the one that replaces the least; the order of the tests matters, as "//host" also begins with
// the "/" of a plain path.
std::string resolveUrl(const std::string& base, const std::string& relative) {
    const auto schemeEnd = [](const std::string& url) -> size_t {
        const size_t colon = url.find(':');
        // The colon counts as the end of a scheme only when nothing but letters, digits, '+', '-'
        // and '.' stands before it. A colon behind a slash or a question mark belongs to a path or
        // a query, and the address is then still relative.
        if (colon == std::string::npos || colon == 0) {
            return std::string::npos;
        }
        for (size_t i = 0; i < colon; ++i) {
            const char c = url[i];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
                return std::string::npos;
            }
        }
        return colon;
    };
    std::string rel = relative;
    const size_t first = rel.find_first_not_of(" \t\r\n");
    rel = first == std::string::npos ? std::string()
                                     : rel.substr(first, rel.find_last_not_of(" \t\r\n") - first + 1);
    // An address with a scheme of its own is complete, and without a base there is nothing to
    // complete it from.
    if (schemeEnd(rel) != std::string::npos || base.empty()) {
        return rel;
    }
    const size_t scheme = schemeEnd(base);
    if (scheme == std::string::npos) {
        return rel;
    }
    // The base's fragment is dropped in every case, but its query only further down: an empty
    // reference or a bare "#part" still means the same page, query included.
    std::string stem = base.substr(0, base.find('#'));
    if (rel.empty()) {
        return stem;
    }
    if (rel[0] == '#') {
        return stem + rel;
    }
    if (rel[0] == '?') {
        return stem.substr(0, stem.find('?')) + rel;
    }
    stem = stem.substr(0, stem.find('?'));
    // The authority: "//host" after the scheme, possibly empty (file:///).
    size_t pathStart = scheme + 1;
    if (stem.compare(pathStart, 2, "//") == 0) {
        // The path begins at the first slash behind the host. A base that ends with its host is
        // given that slash, so that `pathStart` points at one for the steps below.
        pathStart = stem.find('/', pathStart + 2);
        if (pathStart == std::string::npos) {
            stem += '/';
            pathStart = stem.size() - 1;
        }
    }
    if (rel.compare(0, 2, "//") == 0) {
        return stem.substr(0, scheme + 1) + rel;
    }
    // A relative path takes the place of what follows the last slash of the base: with the base
    // path "/a/b/page.htm", "../c.png" becomes "/a/b/../c.png", and the loop below makes
    // "/a/c.png" of it.
    std::string path = rel[0] == '/' ? rel : stem.substr(pathStart, stem.rfind('/') - pathStart + 1) + rel;
    // Dot segments out.
    std::string tail;
    // Query and fragment are set aside first, so that slashes and dots inside them are not taken
    // for path segments.
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos) {
        tail = path.substr(query);
        path.erase(query);
    }
    std::vector<std::string> segments;
    size_t at = 1;
    // Starts behind the leading slash. The comparison includes the size itself, so a path that
    // ends in a slash gives one last empty segment, and joining brings the slash back: "/a/" stays
    // "/a/".
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(at, end - at);
        if (segment == "..") {
            // Steps that would lead above the root are dropped.
            if (!segments.empty()) {
                segments.pop_back();
            }
            // A path that ends in ".." or "." names a directory, and the empty segment gives it
            // its closing slash: "/a/b/.." becomes "/a/".
            if (end == path.size()) {
                segments.emplace_back();
            }
        } else if (segment == ".") {
            if (end == path.size()) {
                segments.emplace_back();
            }
        } else {
            segments.push_back(segment);
        }
        at = end + 1;
    }
    std::string joined;
    for (const std::string& segment : segments) {
        joined += '/' + segment;
    }
    return stem.substr(0, pathStart) + (joined.empty() ? "/" : joined) + tail;
}

// Makes one pass over the markup before the engine sees it, changing `html` in place: it cuts the
// text at the first element that breaks a limit and adapts styles on the way. Returns the
// sentences for the reader, empty when nothing was cut. `usage` may be null.
std::string boundMarkup(std::string& html, const PageLimits& limits, PageUsage* usage) {
    std::string notice;
    if (html.size() > limits.maximumBytes) {
        // The page is read only a byte past the limit, so its whole length is
        // not known here.
        const std::string limit = toMegabytes(limits.maximumBytes);
        notice = "This page is longer than " + limit + ": only its first " + limit + " are shown.";
        // Cuts in front of the last tag that begins within the limit, so that no half tag is left
        // at the end. Text without such a tag is cut at the limit itself.
        const size_t tag = html.rfind('<', limits.maximumBytes);
        html.resize(tag != std::string::npos && tag > 0 ? tag : limits.maximumBytes);
    }
    // Elements without content, and those whose end the parser supplies
    // when the next one starts (they do not nest in practice).
    static const char* const kEmpty[] = {"area",   "base",  "br",    "col",   "embed",   "hr",    "img",
                                         "input",  "link",  "meta",  "param", "source",  "track", "wbr",
                                         "p",      "li",    "dt",    "dd",    "tr",      "td",    "th",
                                         "option", "thead", "tbody", "tfoot", "colgroup"};
    static const char* const kRawText[] = {"script", "style", "textarea", "title", "xmp"};
    // The number of elements open at this point, not counting those in kEmpty: after "<div><p><b>"
    // it is 2.
    int32_t depth = 0;
    size_t elements = 0;
    TableCells cells;
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        if (html.compare(at, 4, "<!--") == 0) {
            const size_t end = html.find("-->", at + 4);
            // A comment without an end takes the rest of the page, and the scan is over.
            at = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        size_t nameStart = at + (closing ? 2 : 1);
        size_t nameEnd = nameStart;
        while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) {
            ++nameEnd;
        }
        // A '<' with no name behind it is text, or a declaration such as "<!DOCTYPE", and is no
        // element.
        if (nameEnd == nameStart) {
            ++at;
            continue;
        }
        std::string name = html.substr(nameStart, nameEnd - nameStart);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        size_t tagEnd = html.find('>', nameEnd);
        if (!closing) {
            // The helpers expect a real position as the tag's end, so a tag that is not closed is
            // given the text's size, which is turned back into "not found" afterwards. `tagEnd`
            // has to be taken from them, since they may change the length of the text.
            size_t until = tagEnd == std::string::npos ? html.size() : tagEnd;
            adaptStyleAttribute(html, nameEnd, until);
            tagEnd = until < html.size() ? until : std::string::npos;
        }
        const bool selfClosing = tagEnd != std::string::npos && tagEnd > 0 && html[tagEnd - 1] == '/';
        const bool empty = std::find_if(std::begin(kEmpty), std::end(kEmpty),
                                        [&](const char* e) { return name == e; }) != std::end(kEmpty);
        if (closing) {
            // The floor of 0 keeps surplus closing tags from lowering the count below what is
            // really open, which would let later elements nest deeper than the limit.
            if (!empty && depth > 0) {
                --depth;
            }
            if (name == "table") {
                cells.endTable();
            }
        } else {
            ++elements;
            if (!empty && !selfClosing) {
                ++depth;
            }
            // Taken before this element is counted: if it breaks a limit the page is cut in front
            // of it, and this is then the number of cells that remain.
            const int64_t keptCells = cells.count();
            if (name == "table") {
                cells.table();
            } else if (name == "tr") {
                cells.row();
            } else if (name == "td" || name == "th") {
                size_t until = tagEnd == std::string::npos ? html.size() : tagEnd;
                // Too many columns are written back into the tag, so that the engine lays out the
                // same number that is counted here. Rows are capped for the count alone.
                const int64_t columns = spanAttribute(html, nameEnd, until, "colspan", 1000, true);
                const int64_t rows = spanAttribute(html, nameEnd, until, "rowspan", 65534, false);
                tagEnd = until < html.size() ? until : std::string::npos;
                cells.cell(columns, rows);
            }
            const bool tooManyCells = cells.count() > limits.maximumTableCells;
            // A count equal to its limit is still allowed. Depth is named first in the notice when
            // several limits break at once, then cells, then elements.
            if (depth > limits.maximumDepth || elements > limits.maximumElements || tooManyCells) {
                const std::string why =
                    depth > limits.maximumDepth
                        ? "its elements nest deeper than " + std::to_string(limits.maximumDepth)
                    : tooManyCells
                        ? "its tables hold more than " + std::to_string(limits.maximumTableCells) + " cells"
                        : "it holds more than " + std::to_string(limits.maximumElements) + " elements";
                notice =
                    (notice.empty() ? "" : notice + " ") + "This page is shown only up to where " + why + ".";
                // The cut is at the '<' of the element that went too far, so neither it nor
                // anything behind it reaches the engine. Elements left open are for the parser to
                // close.
                html.resize(at);
                if (usage != nullptr) {
                    usage->tableCells = keptCells;
                }
                return notice;
            }
            if (std::find_if(std::begin(kRawText), std::end(kRawText),
                             [&](const char* e) { return name == e; }) != std::end(kRawText)) {
                // Their content is text: up to the closing tag.
                size_t end = tagEnd;
                while (end != std::string::npos) {
                    end = html.find("</", end);
                    // Tags inside the text do not count as elements; only "</" followed by the
                    // same name ends it. `name` is in lower case by now, as startsWithNoCase
                    // needs.
                    if (end == std::string::npos || startsWithNoCase(html, end + 2, name.c_str())) {
                        break;
                    }
                    end += 2;
                }
                // The scan goes on behind the name of the closing tag, so the branch for closing
                // tags does not see it, and the level is taken back here.
                if (!empty && depth > 0) {
                    --depth;
                }
                if (name == "style" && tagEnd != std::string::npos) {
                    const size_t stop = end == std::string::npos ? html.size() : end;
                    std::string css = html.substr(tagEnd + 1, stop - tagEnd - 1);
                    adaptStyleSheet(css);
                    html.replace(tagEnd + 1, stop - tagEnd - 1, css);
                    // The adapted sheet may have another length, so the place of the closing tag
                    // is worked out again from the start of the sheet. A sheet without a closing
                    // tag keeps "not found", which ends the scan below.
                    end = end == std::string::npos ? end : tagEnd + 1 + css.size();
                }
                at = end == std::string::npos ? html.size() : end + 2 + name.size();
                continue;
            }
        }
        at = tagEnd == std::string::npos ? html.size() : tagEnd + 1;
    }
    if (usage != nullptr) {
        usage->tableCells = cells.count();
    }
    return notice;
}

// A font and a picture as the engine holds them.
struct HtmlPageFont {
    uint32_t id = 0;
    // Bits of litehtml's font_decoration flags, which draw_text turns into lines.
    unsigned decoration = 0;
    PageFontMetrics metrics;
    // The face's line gap as CSS places it, half above the text and half
    // below: the engine puts all that its ascent leaves of a line above the
    // text, so it is told of ascent and descent with these added.
    int32_t leadingAbove = 0;
    int32_t leadingBelow = 0;
};

struct HtmlPagePicture {
    PixelImage image;  // empty when it could not be read or was left out
};

// The engine's view of its host. It owns the document and outlives every call the document makes.
// Coordinates arrive relative to the page, and `origin` turns them into places on the surface.
struct HtmlPage::Container final : litehtml::document_container {
    PageReader reader;
    PageLimits limits;
    std::string baseUrl;
    std::string caption;
    std::string clicked;
    std::string cursor;
    int32_t viewWidth = 800;
    int32_t viewHeight = 600;
    // Imported sheets asked for since the last load, whether they arrived or not.
    int32_t styleSheets = 0;
    // By resolved address. An entry with an empty picture marks an address that was tried and gave
    // nothing.
    std::map<std::string, HtmlPagePicture> pictures;
    // Pixels of the decoded pictures of this page together, held against maximumPagePixels.
    int64_t picturePixels = 0;
    bool picturesLeftOut = false;
    std::chrono::steady_clock::time_point deadline;
    // Set when a read fails with the deadline passed; noteLeftOut makes a sentence of it.
    bool lateLeftOut = false;
    litehtml::document::ptr document;

    // The target of one draw.
    const Surface* surface = nullptr;
    Point origin;
    // The clip rectangles in surface coordinates, the innermost last. draw puts in the first one,
    // and del_clip leaves it there, so `clips.back()` is valid during a draw.
    std::vector<Rect> clips;

    Container(PageReader r, PageLimits l) : reader(std::move(r)), limits(l) {}
    // While it is destroyed, the document gives its fonts back through delete_font, so it has to
    // go while this object is still whole.
    ~Container() { document.reset(); }

    // Reads what the page refers to within what is left of its deadline.
    bool read(const std::string& url, std::string& body) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::string reason;
        if (left.count() > 0 && reader(url, left, body, reason)) {
            return true;
        }
        // A read that fails while there is time left is an ordinary failure and is not reported as
        // late.
        lateLeftOut = lateLeftOut || std::chrono::steady_clock::now() >= deadline;
        return false;
    }

    std::string absolute(const char* src, const char* base) const {
        // A base of the engine's own, such as a style sheet's address, may itself be relative and
        // is resolved against the page first. Without one the page's address is used.
        return resolveUrl(base != nullptr && *base != '\0' ? resolveUrl(baseUrl, base) : baseUrl,
                          src != nullptr ? src : "");
    }

    // ---- pixels ----

    Rect clip() const { return clips.back(); }

    // The one place where pixels are written: clipping, the row order and the bytes of the surface
    // are dealt with here, so the drawing above it can work in page coordinates.
    void plot(int32_t x, int32_t y, const litehtml::web_color& colour, uint32_t alpha) {
        const Rect c = clip();
        x += origin.x;
        y += origin.y;
        // Right and bottom are the first positions outside the clip.
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom || alpha == 0) {
            return;
        }
        // In a bottom-up surface the first row in memory is the lowest one: with a height of 100,
        // y = 0 is row 99.
        const int32_t row = surface->bottomUp ? surface->height - 1 - y : y;
        uint8_t* p =
            surface->bits + static_cast<ptrdiff_t>(row) * surface->stride + x * (surface->bitsPerPixel / 8);
        // The bytes are blue, green and red in this order. A fourth byte, at 32 bits a pixel, is
        // left as it was.
        const uint32_t under = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        const uint32_t mixed = blend(under, colour, alpha);
        p[0] = static_cast<uint8_t>(mixed);
        p[1] = static_cast<uint8_t>(mixed >> 8);
        p[2] = static_cast<uint8_t>(mixed >> 16);
    }

    void fill(const litehtml::position& box, const litehtml::web_color& colour) {
        if (colour.alpha == 0) {
            return;
        }
        const Rect c = clip();
        // Both are compared in surface coordinates and then turned back, as plot adds the origin
        // again. Cutting the box down first keeps a large background from costing a test for each
        // hidden pixel.
        const int32_t left = std::max(box.x + origin.x, c.left) - origin.x;
        const int32_t right = std::min(box.right() + origin.x, c.right) - origin.x;
        const int32_t top = std::max(box.y + origin.y, c.top) - origin.y;
        const int32_t bottom = std::min(box.bottom() + origin.y, c.bottom) - origin.y;
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) {
                plot(x, y, colour, colour.alpha);
            }
        }
    }

    // The picture drawn at width x height with its corner at (left, top),
    // only where it shows: each pixel scaled as it is drawn, so that no copy
    // of the picture at that size is made.
    void blit(const PixelImage& image, int32_t left, int32_t top, int32_t width, int32_t height,
              const litehtml::position& within) {
        const Rect c = clip();
        const int32_t x0 = std::max({left, within.x, c.left - origin.x});
        // The sums are made in 64 bits, because a corner plus a large size may not fit in 32; the
        // smaller of the three does.
        const auto x1 = static_cast<int32_t>(
            std::min({int64_t{left} + width, int64_t{within.right()}, int64_t{c.right} - origin.x}));
        const int32_t y0 = std::max({top, within.y, c.top - origin.y});
        const auto y1 = static_cast<int32_t>(
            std::min({int64_t{top} + height, int64_t{within.bottom()}, int64_t{c.bottom} - origin.y}));
        const bool same = width == image.width && height == image.height;
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                // At its own size the picture is read directly, and otherwise one scaled pixel is
                // worked out. Its top byte is the alpha that plot blends with.
                const uint32_t p =
                    same ? image.at(x - left, y - top) : scaledPixel(image, width, height, x - left, y - top);
                plot(x, y, litehtml::web_color((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), p >> 24);
            }
        }
    }

    // The decoded picture of the address, or null; drawn at width x height.
    const PixelImage* picture(const std::string& url, int32_t width, int32_t height) const {
        const auto found = pictures.find(url);
        // Sizes of zero or less are refused here, which callers rely on: draw_background divides
        // by the width and height it passes in.
        if (found == pictures.end() || found->second.image.pixels.empty() || width <= 0 || height <= 0 ||
            int64_t{width} * height > limits.maximumPicturePixels) {
            return nullptr;
        }
        return &found->second.image;
    }

    // ---- the engine's questions ----

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto font = std::make_unique<HtmlPageFont>();
        PageFontRequest request;
        request.families = faceName != nullptr ? faceName : "";
        // Keeps the size handed to openPageFont between 1 and 512 pixels, whatever a style sheet
        // asks for.
        request.pixelSize = std::clamp(size, 1, 512);
        request.weight = weight;
        request.italic = italic == litehtml::fontStyleItalic;
        font->id = openPageFont(request, font->metrics);
        font->decoration = decoration;
        // The gap is what the line height has beyond ascent and descent: with 21, 14 and 4 it is
        // 3, of which 1 goes above and 2 below, so an odd pixel goes below. A line height smaller
        // than the text gives no gap.
        const int32_t gap =
            std::max(0, font->metrics.lineHeight - font->metrics.ascent - font->metrics.descent);
        font->leadingAbove = gap / 2;
        font->leadingBelow = gap - gap / 2;
        if (fm != nullptr) {
            fm->ascent = font->metrics.ascent + font->leadingAbove;
            fm->descent = font->metrics.descent + font->leadingBelow;
            fm->height = font->metrics.lineHeight;
            fm->x_height = font->metrics.xHeight;
            // Spaces need drawing only when a line runs under, over or through them; otherwise the
            // underline would break between words.
            fm->draw_spaces = decoration != 0;
        }
        // Ownership passes to the engine in the form of a number, and ends in delete_font.
        return reinterpret_cast<litehtml::uint_ptr>(font.release());
    }

    void delete_font(litehtml::uint_ptr handle) override {
        std::unique_ptr<HtmlPageFont> font(reinterpret_cast<HtmlPageFont*>(handle));
        if (font != nullptr) {
            closePageFont(font->id);
        }
    }

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const auto* font = reinterpret_cast<const HtmlPageFont*>(handle);
        return font != nullptr && text != nullptr ? pageTextWidth(font->id, text) : 0;
    }

    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr handle,
                   litehtml::web_color colour, const litehtml::position& pos) override {
        const auto* font = reinterpret_cast<const HtmlPageFont*>(handle);
        if (font == nullptr || text == nullptr || surface == nullptr) {
            return;
        }
        // Goes up from the bottom of the box by what create_font reported as descent, the leading
        // included. With a bottom of 40, a descent of 4 and 2 of leading below, the baseline is at
        // 34.
        const int32_t baseline = pos.bottom() - font->metrics.descent - font->leadingBelow;
        drawPageText(font->id, text, pos.x, baseline, [&](int32_t x, int32_t y, uint8_t coverage) {
            // The glyph's coverage is scaled by the colour's own alpha, so half-transparent text
            // keeps its smooth edges.
            plot(x, y, colour, coverage * uint32_t{colour.alpha} / 255);
        });
        // Grows with the font: an ascent of 14 gives a line of 1 pixel, one of 28 a line of 2.
        const int32_t thickness = std::max(1, font->metrics.ascent / 14);
        const auto line = [&](int32_t y) {
            fill(litehtml::position(pos.x, y, pos.width, thickness), colour);
        };
        if ((font->decoration & litehtml::font_decoration_underline) != 0) {
            line(baseline + std::max(1, font->metrics.descent / 3));
        }
        if ((font->decoration & litehtml::font_decoration_linethrough) != 0) {
            line(baseline - font->metrics.xHeight / 2);
        }
        if ((font->decoration & litehtml::font_decoration_overline) != 0) {
            line(baseline - font->metrics.ascent);
        }
    }

    // 96 pixels and 72 points to the inch: 12pt are 16 pixels, which is also the default font size
    // below.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    // The face browsers start from, matched as they match it.
    const char* get_default_font_name() const override { return "Times New Roman"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (surface == nullptr) {
            return;
        }
        const litehtml::position& p = marker.pos;
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                return;
            case litehtml::list_style_type_circle:
            case litehtml::list_style_type_disc: {
                const double r = p.width / 2.0;
                const double cx = p.x + r;
                const double cy = p.y + p.height / 2.0;
                for (int32_t y = p.y; y < p.bottom(); ++y) {
                    for (int32_t x = p.x; x < p.right(); ++x) {
                        // Measured from the pixel's centre. In a marker 6 wide the radius is 3,
                        // and the outermost pixels of the middle rows, about 2.5 away, belong to
                        // the disc and to the ring alike. The ring is 1.2 thick, so that it does
                        // not break up at small sizes.
                        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                        const bool inside = marker.marker_type == litehtml::list_style_type_disc
                                                ? d <= r
                                                : d <= r && d >= r - 1.2;
                        if (inside) {
                            plot(x, y, marker.color, 255);
                        }
                    }
                }
                return;
            }
            case litehtml::list_style_type_square:
                fill(p, marker.color);
                return;
            default: {
                // The number ends at the right edge of the marker's box, so that the points of
                // "9." and "10." stand in one line.
                const std::string number = std::to_string(marker.index) + ".";
                const auto* font = reinterpret_cast<const HtmlPageFont*>(marker.font);
                if (font != nullptr) {
                    const int32_t width = pageTextWidth(font->id, number);
                    drawPageText(font->id, number, p.right() - width, p.bottom(),
                                 [&](int32_t x, int32_t y, uint8_t c) { plot(x, y, marker.color, c); });
                }
                return;
            }
        }
    }

    void load_image(const char* src, const char* baseurl, bool) override {
        const std::string url = absolute(src, baseurl);
        if (url.empty() || pictures.count(url) != 0) {
            return;
        }
        // The entry is made before the read, so whatever fails below leaves it empty, and the test
        // above keeps the same address from being asked for again until load clears the map.
        HtmlPagePicture& made = pictures[url];
        std::string bytes;
        // The fragment is only of use within what is read, so it is not part of the request.
        if (!read(url.substr(0, url.find('#')), bytes) || bytes.size() > limits.maximumPictureBytes) {
            return;
        }
        int64_t width = 0;
        int64_t height = 0;
        // The header is judged first, so that an oversized picture is refused before memory is
        // taken for its pixels.
        if (!pictureSize(bytes, width, height) || width * height > limits.maximumPicturePixels) {
            return;
        }
        // The page's pictures together stay within its budget: one that
        // would pass it is left out (and the notice says so).
        if (picturePixels + width * height > limits.maximumPagePixels) {
            picturesLeftOut = true;
            return;
        }
        PixelImage image;
        // The two decoders report in different ways: decodeBmp returns true on success, while
        // decodePng's result is empty on success.
        if (bytes.compare(0, 2, "BM") == 0 ? decodeBmp(bytes, image, limits.maximumPicturePixels)
                                           : decodePng(bytes, image).empty()) {
            picturePixels += int64_t{image.width} * image.height;
            made.image = std::move(image);
        }
    }

    // Needs load_image to have run for the address; one that is not in the map reports 0 by 0.
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        const auto found = pictures.find(absolute(src, baseurl));
        sz.width = found != pictures.end() ? found->second.image.width : 0;
        sz.height = found != pictures.end() ? found->second.image.height : 0;
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (surface == nullptr) {
            return;
        }
        // The colour goes on first and shows through wherever the picture is transparent or
        // missing.
        fill(bg.clip_box, bg.color);
        if (bg.image.empty()) {
            return;
        }
        const std::string url = absolute(bg.image.c_str(), bg.baseurl.c_str());
        const int32_t width = bg.image_size.width;
        const int32_t height = bg.image_size.height;
        const PixelImage* image = picture(url, width, height);
        if (image == nullptr) {
            return;
        }
        const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_y;
        // Tiles from the first that shows: a small picture repeated over a
        // long page costs what is in view.
        const Rect c = clip();
        const auto firstTile = [](int32_t position, int32_t from, int32_t size) {
            // Moves the start by whole tiles to the last one that begins at or before `from`.
            // Position 10, from 0 and size 4 give 3 steps and a start of -2; position 0, from 10
            // and size 4 give -2 steps and a start of 8. The two branches are needed because
            // integer division rounds towards zero. `size` is positive, as picture has returned an
            // image.
            const int64_t d = int64_t{position} - from;
            const int64_t steps = d >= 0 ? (d + size - 1) / size : -(-d / size);
            return static_cast<int32_t>(position - steps * size);
        };
        const int32_t startX =
            repeatX ? firstTile(bg.position_x, std::max(bg.clip_box.x, c.left - origin.x), width)
                    : bg.position_x;
        const int32_t startY =
            repeatY ? firstTile(bg.position_y, std::max(bg.clip_box.y, c.top - origin.y), height)
                    : bg.position_y;
        const int32_t right = std::min(bg.clip_box.right(), c.right - origin.x);
        const int32_t bottom = std::min(bg.clip_box.bottom(), c.bottom - origin.y);
        for (int32_t y = startY; y < bottom; y += height) {
            for (int32_t x = startX; x < right; x += width) {
                blit(*image, x, y, width, height, bg.clip_box);
                if (!repeatX) {
                    break;
                }
            }
            if (!repeatY) {
                break;
            }
        }
    }

    void side(const litehtml::border& border, const litehtml::position& box, bool horizontal) {
        if (border.width <= 0 || border.style == litehtml::border_style_none ||
            border.style == litehtml::border_style_hidden) {
            return;
        }
        const int32_t length = horizontal ? box.width : box.height;
        // The gaps are as long as the dashes. A width of 1 dashed over 10 pixels draws 0 to 2 and
        // 6 to 8. Any other style takes the whole length as one dash, so the loop runs once.
        const int32_t dash = border.style == litehtml::border_style_dotted   ? border.width
                             : border.style == litehtml::border_style_dashed ? 3 * border.width
                                                                             : length;
        for (int32_t at = 0; at < length; at += 2 * dash) {
            const int32_t run = std::min(dash, length - at);
            fill(horizontal ? litehtml::position(box.x + at, box.y, run, box.height)
                            : litehtml::position(box.x, box.y + at, box.width, run),
                 border.color);
        }
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p,
                      bool) override {
        if (surface == nullptr) {
            return;
        }
        // The sides overlap in the corners, where the left and right ones, drawn later, lie on
        // top.
        side(b.top, litehtml::position(p.x, p.y, p.width, b.top.width), true);
        side(b.bottom, litehtml::position(p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width), true);
        side(b.left, litehtml::position(p.x, p.y, b.left.width, p.height), false);
        side(b.right, litehtml::position(p.right() - b.right.width, p.y, b.right.width, p.height), false);
    }

    void set_caption(const char* text) override { caption = text != nullptr ? text : ""; }
    void set_base_url(const char* base) override {
        if (base != nullptr && *base != '\0') {
            baseUrl = resolveUrl(baseUrl, base);
        }
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    // Only notes the address. It is kept until takeLink fetches it, so following the link is up to
    // the page's owner.
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
        clicked = absolute(url, nullptr);
    }
    // The last name given stays in force, and overLink compares it.
    void set_cursor(const char* name) override { cursor = name != nullptr ? name : ""; }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) {
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return std::toupper(c); });
        } else if (tt == litehtml::text_transform_lowercase) {
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return std::tolower(c); });
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override {
        // Cleared first, so that a sheet that is refused or cannot be read counts as empty.
        text.clear();
        // A bounded number, so that sheets importing each other end.
        if (++styleSheets > limits.maximumStyleSheets) {
            return;
        }
        const std::string address = resolveUrl(baseurl.empty() ? baseUrl : resolveUrl(baseUrl, baseurl), url);
        std::string body;
        if (read(address.substr(0, address.find('#')), body) && body.size() <= limits.maximumBytes) {
            // An imported sheet does not pass through boundMarkup, so it is adapted here.
            adaptStyleSheet(body);
            text = std::move(body);
            // From here on the engine resolves addresses inside the sheet against the sheet's own
            // address and not the page's.
            baseurl = address;
        }
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        Rect next = clip();
        next.left = std::max(next.left, pos.x + origin.x);
        next.top = std::max(next.top, pos.y + origin.y);
        // Right and bottom are held at or beyond left and top: clips that do not meet give an
        // empty rectangle and not an inverted one. It is pushed all the same, so that each
        // set_clip has its del_clip.
        next.right = std::max(next.left, std::min(next.right, pos.right() + origin.x));
        next.bottom = std::max(next.top, std::min(next.bottom, pos.bottom() + origin.y));
        clips.push_back(next);
    }
    void del_clip() override {
        if (clips.size() > 1) {
            clips.pop_back();
        }
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, viewWidth, viewHeight);
    }

    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // A null makes the engine create its own element for the tag.
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = viewWidth;
        media.height = viewHeight;
        media.device_width = viewWidth;
        media.device_height = viewHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        // The same 96 to the inch that pt_to_px counts with.
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }
};

HtmlPage::HtmlPage(PageReader reader, PageLimits limits)
    : container_(std::make_unique<Container>(std::move(reader), limits)) {}

HtmlPage::~HtmlPage() = default;

// Everything that belongs to the earlier page is reset before the document is created, because the
// engine asks for pictures and sheets while it parses, and they are then read against the new
// address, budgets and deadline. The deadline counts from `started`, so time the caller has
// already spent on the page is part of it.
void HtmlPage::load(std::string html, const std::string& url, std::chrono::steady_clock::time_point started) {
    container_->document.reset();
    container_->pictures.clear();
    container_->picturePixels = 0;
    container_->picturesLeftOut = false;
    container_->deadline = started + container_->limits.deadline;
    container_->lateLeftOut = false;
    container_->styleSheets = 0;
    container_->baseUrl = url;
    url_ = url;
    // The counts of the markup are kept, and usage adds the pixels of the pictures when asked.
    markupNotice_ = boundMarkup(html, container_->limits, &tableCells_);
    // The document holds a plain pointer to the container, which is why the container keeps the
    // document and drops it first.
    container_->document =
        litehtml::document::createFromUTF8(html.c_str(), container_.get(), &engineContext());
    // The engine has reported the title through set_caption by now.
    title_ = container_->caption;
    noteLeftOut();
}

// The notice of what the markup was cut at, and of the pictures left out.
void HtmlPage::noteLeftOut() {
    // Built anew from the markup's own notice each time, since load and layout both call this and
    // sentences would otherwise pile up.
    notice_ = markupNotice_;
    if (container_->picturesLeftOut) {
        // The budget is in pixels, told to the reader as memory at 4 bytes each: 16777216 pixels
        // become "64 MB".
        notice_ += (notice_.empty() ? "" : " ") + std::string("Pictures past ") +
                   toMegabytes(static_cast<size_t>(container_->limits.maximumPagePixels) * 4) +
                   " of pixels are left out.";
    }
    if (container_->lateLeftOut) {
        notice_ += (notice_.empty() ? "" : " ") + std::string("What did not arrive within ") +
                   toSeconds(container_->limits.deadline) + " is left out.";
    }
}

void HtmlPage::layout(int32_t width, int32_t height) {
    container_->viewWidth = std::max(1, width);
    container_->viewHeight = std::max(1, height);
    if (container_->document != nullptr) {
        // Media rules are weighed again for the new size before the page is set to it. A newly
        // matching rule may ask for more pictures, so the notice is renewed below.
        container_->document->media_changed();
        container_->document->render(container_->viewWidth);
    }
    noteLeftOut();
}

PageUsage HtmlPage::usage() const {
    PageUsage usage = tableCells_;
    usage.picturePixels = container_->picturePixels;
    return usage;
}

int32_t HtmlPage::width() const {
    return container_->document != nullptr ? container_->document->width() : 0;
}

int32_t HtmlPage::height() const {
    return container_->document != nullptr ? container_->document->height() : 0;
}

// Paints the part of the page that shows through `clip`. `origin` is where the page's corner lies
// on the surface when it is not scrolled. Surfaces of other depths than 24 and 32 bits are left
// untouched, as plot writes three bytes a pixel.
void HtmlPage::draw(const Surface& surface, Point origin, int32_t scrollY, const Rect& clip) {
    if (container_->document == nullptr || surface.bits == nullptr ||
        (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32)) {
        return;
    }
    // Cut to the surface, which is what keeps plot inside its memory: every later clip can only be
    // smaller.
    Rect bounded{std::max(0, clip.left), std::max(0, clip.top), std::min(surface.width, clip.right),
                 std::min(surface.height, clip.bottom)};
    if (bounded.right <= bounded.left || bounded.bottom <= bounded.top) {
        return;
    }
    container_->surface = &surface;
    // Scrolling is part of the origin, so the painting callbacks need not know of it.
    container_->origin = Point{origin.x, origin.y - scrollY};
    container_->clips = {bounded};
    // The same rectangle in page coordinates, by which the engine skips what is out of view. With
    // an origin of 20, a scroll of 300 and a clip starting at 20, the view starts at 300.
    const litehtml::position view(bounded.left - origin.x, bounded.top - origin.y + scrollY, bounded.width(),
                                  bounded.height());
    container_->document->draw(0, 0, 0, &view);
    // The caller's surface is only lent for this call.
    container_->surface = nullptr;
}

// x and y are places on the page, clientX and clientY places in the view. The engine also lists
// the areas that changed; they are dropped here, and the caller learns only whether there is
// something to redraw. The other mouse calls do the same.
bool HtmlPage::mouseMove(int32_t x, int32_t y, int32_t clientX, int32_t clientY) {
    litehtml::position::vector boxes;
    return container_->document != nullptr &&
           container_->document->on_mouse_over(x, y, clientX, clientY, boxes);
}

bool HtmlPage::buttonDown(int32_t x, int32_t y, int32_t clientX, int32_t clientY) {
    litehtml::position::vector boxes;
    return container_->document != nullptr &&
           container_->document->on_lbutton_down(x, y, clientX, clientY, boxes);
}

// A click on a link reaches on_anchor_click during this call, so takeLink has its answer
// afterwards.
bool HtmlPage::buttonUp(int32_t x, int32_t y, int32_t clientX, int32_t clientY) {
    litehtml::position::vector boxes;
    return container_->document != nullptr &&
           container_->document->on_lbutton_up(x, y, clientX, clientY, boxes);
}

bool HtmlPage::mouseLeave() {
    litehtml::position::vector boxes;
    return container_->document != nullptr && container_->document->on_mouse_leave(boxes);
}

// Empties the address as it is taken, so one click is followed once. Empty when no link was
// clicked since the last call.
std::string HtmlPage::takeLink() { return std::exchange(container_->clicked, std::string()); }

// Goes by the cursor, which the default styles set to "pointer" for links; a page that gives
// another element that cursor makes this true there as well.
bool HtmlPage::overLink() const { return container_->cursor == "pointer"; }

namespace {

// Where the engine draws an element: its place within each parent's, except
// that table cells are drawn from the table's place, past their rows and
// row groups (which the engine's own placement adds in).
litehtml::position placementOf(const litehtml::element::ptr& element) {
    litehtml::position p = element->get_position();
    for (litehtml::element::ptr parent = element->parent(); parent != nullptr; parent = parent->parent()) {
        const litehtml::style_display display = parent->get_display();
        if (display == litehtml::display_table_row || display == litehtml::display_table_row_group ||
            display == litehtml::display_table_header_group ||
            display == litehtml::display_table_footer_group) {
            // A cell at 30 in a row at 30 of a table at 100 lies at 130; adding the row would make
            // it 160.
            continue;
        }
        p.x += parent->get_position().x;
        p.y += parent->get_position().y;
    }
    return p;
}

// Walks the tree in the page's order and adds one box for each piece of text that is not white
// space, until `out` holds `limit` of them. The limit covers what was in `out` before.
void collectWords(const litehtml::element::ptr& element, std::vector<PageTextBox>& out, size_t limit) {
    if (element == nullptr || out.size() >= limit) {
        return;
    }
    if (dynamic_cast<const litehtml::el_text*>(element.get()) != nullptr && !element->is_white_space()) {
        std::string text;
        element->get_text(text);
        const litehtml::position p = placementOf(element);
        // The glyphs' box, as a browser reports a text's: without the leading.
        const auto* font = reinterpret_cast<const HtmlPageFont*>(element->get_font());
        const int32_t above = font != nullptr ? font->leadingAbove : 0;
        const int32_t below = font != nullptr ? font->leadingBelow : 0;
        // The upper edge also bounds the lower one, so a box smaller than its leading becomes
        // empty and not inverted.
        out.push_back(
            {text, Rect{p.x, p.y + above, p.right(), std::max(p.y + above, p.bottom() - below)}, Rect{}});
        return;
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) {
        collectWords(element->get_child(static_cast<int>(i)), out, limit);
    }
}

}  // namespace

// The top of the element a fragment points to, in page coordinates, or -1 when there is none. An
// id anywhere on the page goes before an anchor's name.
int32_t HtmlPage::anchorTop(const std::string& id) const {
    if (container_->document == nullptr || id.empty()) {
        return -1;
    }
    for (const litehtml::element::ptr& element : container_->document->root()->select_all("[id]")) {
        const char* value = element->get_attr("id");
        // Compared as plain text and not put into the selector, so an id with dots, colons or
        // blanks in it is found as it stands.
        if (value != nullptr && id == value) {
            return placementOf(element).y;
        }
    }
    for (const litehtml::element::ptr& element : container_->document->root()->select_all("a[name]")) {
        const char* value = element->get_attr("name");
        if (value != nullptr && id == value) {
            return placementOf(element).y;
        }
    }
    return -1;
}

namespace {

// The elements matching any of the selectors, in the page's order.
void collectMatching(const litehtml::element::ptr& element,
                     const std::vector<litehtml::css_selector>& selectors,
                     std::vector<litehtml::element::ptr>& out) {
    // Text elements are left out, so that a broad selector gives the elements that hold the text
    // and not the pieces of it.
    if (element == nullptr || dynamic_cast<const litehtml::el_text*>(element.get()) != nullptr) {
        return;
    }
    for (const litehtml::css_selector& selector : selectors) {
        if (element->select(selector) != litehtml::select_no_match) {
            out.push_back(element);
            // An element that fits several selectors of the list is added once.
            break;
        }
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) {
        collectMatching(element->get_child(static_cast<int>(i)), selectors, out);
    }
}

}  // namespace

// For each matching element its whole text, the box of its first word and the box of the element
// itself. Nested matches are all returned, so their texts may overlap.
std::vector<PageTextBox> HtmlPage::textBlocks(const std::string& selector) const {
    std::vector<PageTextBox> out;
    if (container_->document == nullptr) {
        return out;
    }
    // A list ("h1, td") is its selectors one by one.
    std::vector<litehtml::css_selector> selectors;
    size_t start = 0;
    while (start <= selector.size()) {
        const size_t comma = std::min(selector.find(',', start), selector.size());
        // Parsed part by part, as one css_selector holds one selector; a part that does not parse
        // is left out and the others still count.
        litehtml::css_selector one(nullptr, "");
        if (one.parse(selector.substr(start, comma - start))) {
            selectors.push_back(one);
        }
        start = comma + 1;
    }
    std::vector<litehtml::element::ptr> found;
    collectMatching(container_->document->root(), selectors, found);
    for (const litehtml::element::ptr& element : found) {
        PageTextBox block;
        element->get_text(block.text);
        std::vector<PageTextBox> first;
        // A limit of 1 stops the walk at the first word. An element without words keeps the
        // default box.
        collectWords(element, first, 1);
        if (!first.empty()) {
            block.box = first.front().box;
        }
        const litehtml::position p = placementOf(element);
        block.element = Rect{p.x, p.y, p.right(), p.bottom()};
        out.push_back(std::move(block));
    }
    return out;
}

// The boxes of the page's texts in reading order of the markup, with no limit on their number;
// `element` stays empty in them.
std::vector<PageTextBox> HtmlPage::words() const {
    std::vector<PageTextBox> out;
    if (container_->document != nullptr) {
        collectWords(container_->document->root(), out, SIZE_MAX);
    }
    return out;
}

}  // namespace platform::ui::detail
