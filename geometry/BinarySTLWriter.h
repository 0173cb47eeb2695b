#pragma once
// Writes a mesh as a binary STL: an 80-byte header text ("application/sla",
// then ";STRICT", ";MM" or ";IN" and ";<name>" as set, cut at 80 bytes and
// padded with blanks), the facet count as a little-endian uint32, then 50
// bytes per facet (normal, three positions, 16-bit attribute). Normals are
// computed from the positions; a coloured facet keeps the two low-order bytes
// of its colour as the attribute.
//
// The header is written once per run (by setFacetCount or the first facets)
// and rewritten with the true count at end when the output can seek.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Memory.h"
#include "base/OutputStream.h"
#include "geometry/FacetStream.h"

// The text that opens the header, also the format's identifier.
inline constexpr const char* kBinarySTLFormat = "application/sla";
inline constexpr size_t kBinarySTLHeaderSize = 84;
inline constexpr size_t kBinarySTLRecordSize = 50;

enum STLUnit : int { kSTLUnitNone = 0, kSTLUnitMillimeters = 1, kSTLUnitInches = 2 };

class Exception;

class BinarySTLWriter final : public FacetStream, public ColorFacetStream {
public:
    // Records per write.
    static constexpr size_t kBlockRecords = 1310;

    // No output: begin fails.
    BinarySTLWriter() = default;
    // Writes a new file beside the one at `path` from begin, which replaces it at
    // a successful end; a failed or missing end leaves the old file as it was.
    explicit BinarySTLWriter(const std::u16string& path);
    // Writes into the caller's stream, which it neither closes nor deletes.
    explicit BinarySTLWriter(OutputStream* output);
    BinarySTLWriter(const BinarySTLWriter&) = delete;
    BinarySTLWriter& operator=(const BinarySTLWriter&) = delete;
    // Closes a file the writer opened and was not ended.
    ~BinarySTLWriter();

    void setStrict(bool strict) { strict_ = strict; }
    bool isStrict() const { return strict_; }
    void setUnit(STLUnit unit) { unit_ = unit; }
    STLUnit getUnit() const { return unit_; }
    // Narrow text in the system's code page.
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Failures are answers, never exceptions: false, with the reason kept in
    // getFailureText, and every later write and end answer false too.
    //
    // False when already begun, without an output, or when the file cannot be
    // created. A begin that fails after its first step leaves the writer
    // begun, so end must be called before the next begin.
    bool begin() override;
    bool setFacetCount(size_t count) override;
    // A write that takes no bytes fails with "Would block.".
    bool addFacets(const Facet* facets, size_t count) override;
    bool addColorFacets(const ColorFacet* facets, size_t count) override;
    bool progress(double fraction) override;
    bool setBoundingBox(const BoundingBox3D& box) override;
    // Rewrites the header with the count written where it stood (seekable
    // outputs only, the position put back after), flushes the output and
    // closes a file the writer opened. False when any of these fails or an
    // earlier step of the run failed.
    bool end() override;
    // The first failure of the run (the output's text, e.g. the system's
    // reason a file could not be written); empty when none.
    const std::u16string& getFailureText() const { return failure_; }

    // Writes the 84 header bytes at the output's current position.
    void writeHeader(uint64_t count);
    // The 84 header bytes for the current options.
    void buildHeader(uint64_t count, uint8_t header[kBinarySTLHeaderSize]) const;

    uint64_t getWrittenCount() const { return facetCount_; }

private:
    bool startRecords();
    template <class Source>
    bool writeRecords(const Source* facets, size_t count);
    // Writes every byte, looping over short writes; throws what the output throws.
    void writeAll(const void* data, size_t size);
    // Marks the run failed with the first reason; answers false.
    bool fail(const Exception& failure);

    bool strict_ = false;
    STLUnit unit_ = kSTLUnitNone;
    std::string name_;
    std::u16string path_;
    bool begun_ = false;
    uint64_t facetCount_ = 0;
    bool headerWritten_ = false;
    bool writeFailed_ = false;
    std::u16string failure_;
    int64_t headerPosition_ = -1;
    OutputStream* output_ = nullptr;
    std::unique_ptr<OutputStream> ownedOutput_;
    MemoryBlock records_;
};
