#pragma once
// The NC consumer that writes the program it receives as the toolpath XML
// document ("*.tp.xml"), line by line as the calls arrive: every element is one
// line ending in CR LF, and positions, tool directions, feeds and the
// compensation side are modal (written only when they change).
//
// Numbers are written in the "%g" form independently of the process locale;
// points (move ends, arc centres, the context's origins) with as many digits as
// keep a millionth of a millimetre at any distance from the origin, at least
// six, the other numbers with six. Coordinates, vectors, feeds, sweeps, dwell times, context values and tool
// dimensions strictly between -1e-9 and 1e-9 are written as 0. Texts are written
// as UTF-8 (narrow texts are taken as the process's code page, invalid bytes
// become U+FFFD), with & < > ' " as entity references, tab, line feed and
// carriage return as character references, and characters XML 1.0 forbids
// dropped.
//
// Every operation answers true. Failures of the target are the stream classes'
// exceptions and leave the operation; what was written before stays in the
// target, since destroying the writer flushes its buffer into an open target.
// Comments, the radius-compensation switches and the reserved slots write nothing.

#include <cstdint>
#include <string>

#include "base/BufferedOutputStream.h"
#include "geometry/NCContext.h"
#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"

class XMLNCWriter final : public NCStreamDefaultImpl {
public:
    // The base of the document's namespace and stylesheet addresses.
    static constexpr const char* NAMESPACE_BASE = "http://www.varno.example";
    // The address named in the document's comment line.
    static constexpr const char* MAKER_ADDRESS = "http://www.varno.example";

    // Writes nothing yet; the target is not owned and must stay open while the
    // writer lives.
    explicit XMLNCWriter(OutputStream& target);
    XMLNCWriter(const XMLNCWriter&) = delete;
    XMLNCWriter& operator=(const XMLNCWriter&) = delete;
    ~XMLNCWriter() = default;

    // The frame: XML declaration, stylesheet, root, comment and the meta element
    // with the time stamp (microseconds since 1970-01-01 UTC); resets the modal state.
    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    // Forgets the feed.
    bool toolChange() override;
    // Forgets the whole modal state.
    bool beginSection() override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool endSection() override;
    bool dwell(double time, uint32_t flags) override;
    // The rapids forget the feed after writing.
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    bool lineNumber(uint32_t number) override;
    // Closes the root element and flushes everything into the target (which stays open).
    bool endDocument() override;

private:
    void writeLine(const std::string& text);
    void writeLine(const char* text);
    void writeParameter(const char* name, const std::string& value, const char* type);
    void resetModalState();

    // Move lines are assembled in `line_` by these steps, in this order.
    void beginMove(const char* element, const Vector3D& to);
    void appendDirection(const Vector3D& direction);
    void keepDirection();
    void appendArc(const Vector3D& center, const Vector3D& normal);
    void appendFeed(double feed);
    void endMove(uint32_t flags, bool circle);
    bool writeArc(const char* element, const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                  double feed, uint32_t flags, bool circle);

    BufferedOutputStream output_;
    std::string line_;
    NCContext context_;
    Vector3D position_;
    bool positionSet_ = false;
    Vector3D direction_{0, 0, 1};
    bool directionSet_ = false;
    double feed_ = -1;
    bool feedSet_ = false;
    int compensationSide_ = 0;
};
