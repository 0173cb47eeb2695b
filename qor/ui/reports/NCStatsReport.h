#pragma once
// The toolpath statistics of one operation as an XML document (root
// `nc-stats`), and the report page the stylesheet "ncstats2html.xsl" of the
// stylesheet folder makes of it, with "ncstats.css" copied beside the page.
// Lengths and feed rates are written in the document unit, counts in decimal;
// slopes, sweeps and the feed time (in seconds) as measured.

#include <cstdint>
#include <string>

class NCStatistics;
namespace DOM {
class Node;
}

// The namespace of the document's elements.
const std::u16string& getNCStatsNamespace();

// The document of the statistics (taken in millimetres) for the document
// unit (0 inches, 1 millimetres); an empty node when no document can be made.
DOM::Node createNCStatsDocument(const std::u16string& description, const NCStatistics& statistics,
                                int32_t unit);

// Writes the page (whole or not at all) and copies the style sheet beside it
// when none is there. False with the failure's text in `error` for a
// stylesheet that does not load or transform; false with an empty text when
// there is no stylesheet. Throws NullPointerException without an application
// context, IOException for an output file that cannot be made.
bool writeNCStatsPage(const std::u16string& outputPath, const DOM::Node& document, int32_t unit,
                      std::u16string& error);
// The same for the analysis command: a failure with a text is shown in an
// error box captioned "Toolpath Analysis".
bool writeNCStatsReport(const std::u16string& outputPath, const DOM::Node& document, int32_t unit);
