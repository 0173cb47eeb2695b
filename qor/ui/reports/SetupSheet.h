#pragma once
// The setup sheet of one of the add-in's operations: an HTML page for the
// machine shop made by the stylesheet "html-setup-sheet.xsl" of the stylesheet
// folder from the operation's parameters document, with the rest of what it
// shows (product, date, unit, operation number, geometry and toolpath
// extents, distances, move counts, feed rates, machining time, picture names)
// handed to the stylesheet as text parameters. Beside the page go the tool
// picture "tool<n>.bmp" (or the fallback "tool<n>.png" copied from the
// stylesheet folder when the tool cannot be drawn) and the logo; n is the
// operation's position in the host's list.
//
// The page and the pictures appear whole or not at all; an existing logo or
// fallback picture is left as it is.

#include <cstdint>
#include <string>
#include <vector>

#include "base/InputStream.h"
#include "base/xml/XSLTransform.h"

class SetupSheet : public ProgressListener {
public:
    SetupSheet(std::u16string outputPath, uint32_t operationId);

    // Writes the page and its pictures. False, with the error text empty, for
    // an operation that is unknown or not the add-in's, an NCI that does not
    // read, an output folder that cannot be made, a missing stylesheet or an
    // output file that cannot be written; false with the error text for a
    // stylesheet that does not load or does not transform. Throws
    // NullPointerException without an application context.
    bool generate();
    const std::u16string& getErrorText() const { return errorText_; }
    // The stylesheet parameters of the last generate that got as far as them,
    // in the order they were passed.
    const std::vector<XSLTransform::Parameter>& getParameters() const { return parameters_; }

    // Lets the NCI import run to its end.
    bool progress(uint64_t done, uint64_t total, const std::u16string& text) override;

    static constexpr int32_t PICTURE_SIZE = 256;

private:
    // The page transformed from the document into outputPath_, replacing it
    // only when whole; a failed transformation leaves its text in errorText_.
    bool writePage(XSLTransform& transform, const DOM::Node& document);

    std::u16string outputPath_;
    uint32_t operationId_;
    std::u16string errorText_;
    std::vector<XSLTransform::Parameter> parameters_;
};
