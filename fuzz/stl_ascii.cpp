// ASCII STL: the same bytes read from memory and from a file give the same
// result, and a mesh read and written reads back; its numbers are written with
// six digits, so the second writing gives the positions of the first.

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/tests/StreamTestSupport.h"
#include "fuzz/FuzzMesh.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/ASCIISTLWriter.h"
#include "geometry/tests/FacetTestSupport.h"

namespace {

// What one read leaves behind, so that two reads of the same bytes can be compared whether they
// succeeded, were refused or threw.
struct Outcome {
    bool ok = false;
    // 0 none, 1 ParseException, 2 any other
    int thrown = 0;
    // Stays 0 unless a ParseException was caught, so two reads without one agree on it.
    int32_t line = 0;
    facettest::RecordingSink mesh;
};

// Runs either kind of read with the outcome's own mesh as the target. Nothing is cleared on a
// throw: ok stays false, and facets already delivered stay in the mesh and are compared too.
template <class Read>
void read(Outcome& outcome, Read&& readInto) {
    ASCIISTLFileInfo info;
    info.target = &outcome.mesh;
    try {
        outcome.ok = readInto(info);
    } catch (const ParseException& e) {
        outcome.thrown = 1;
        outcome.line = e.line;
    } catch (...) {
        // Recorded instead of passed on, so the caller can fail with its own message.
        outcome.thrown = 2;
    }
}

Outcome readMemory(std::string_view bytes) {
    Outcome outcome;
    read(outcome, [&](ASCIISTLFileInfo& info) {
        streamtest::MemorySource input{std::string(bytes)};
        return readASCIISTL(info, input);
    });
    return outcome;
}

// Gives the bytes only after begin, addFacets and end have run in that order; && stops at the
// first step that answers false.
std::string write(const facettest::RecordingSink& mesh) {
    facettest::MemoryOutput written;
    ASCIISTLWriter writer(&written);
    fuzz::check(writer.begin() && writer.addFacets(mesh.facets.data(), mesh.facets.size()) && writer.end(),
                "a mesh read could not be written");
    return written.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    Outcome fromMemory = readMemory(bytes);
    Outcome fromFile;
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("mesh.stl", bytes));
    read(fromFile, [&](ASCIISTLFileInfo& info) { return readASCIISTL(info, path); });
    fuzz::check(fromMemory.thrown != 2 && fromFile.thrown != 2,
                "an ASCII STL read threw other than a parse error");
    fuzz::check(fromMemory.ok == fromFile.ok && fromMemory.thrown == fromFile.thrown &&
                    fromMemory.line == fromFile.line,
                "memory and file reads answer apart");
    // Compared before the early return below, so refused reads must also have delivered the same
    // facets up to the point where they stopped.
    fuzz::check(fuzz::samePositions(fromMemory.mesh.facets, fromFile.mesh.facets),
                "memory and file reads give other facets");
    if (!fromMemory.ok) {
        return 0;
    }

    Outcome once = readMemory(write(fromMemory.mesh));
    fuzz::check(once.ok, "a written mesh does not read back");
    // Only the number of facets is held against the first mesh: the first writing may round a
    // coordinate that has more digits than the text keeps.
    fuzz::check(once.mesh.facets.size() == fromMemory.mesh.facets.size(), "a written mesh lost facets");
    // The coordinates in once have already been through that rounding, so writing them again must
    // not move them. That is why positions are compared between these two.
    Outcome twice = readMemory(write(once.mesh));
    fuzz::check(twice.ok && fuzz::samePositions(twice.mesh.facets, once.mesh.facets),
                "a mesh written twice moved its positions");
    return 0;
}
