// Binary STL: the same bytes read from memory and from a file give the same
// mesh, and a mesh read, written and read again keeps every position.

#include "base/CodePage.h"
#include "base/tests/StreamTestSupport.h"
#include "fuzz/FuzzMesh.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/tests/FacetTestSupport.h"

namespace {

// One flag is enough for exceptions here, as no kind of exception is accepted from these reads.
struct Outcome {
    bool ok = false;
    bool threw = false;
    facettest::RecordingSink mesh;
};

// The reader delivers into outcome.mesh through a pointer, so the outcome must stay in place until
// readInto returns. After a throw ok is still false, and facets received so far are kept.
template <class Read>
void read(Outcome& outcome, Read&& readInto) {
    STLFileInfo info;
    info.target = &outcome.mesh;
    try {
        outcome.ok = readInto(info);
    } catch (...) {
        outcome.threw = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    Outcome fromMemory;
    read(fromMemory, [&](STLFileInfo& info) {
        streamtest::MemorySource input{std::string(bytes)};
        return readBinarySTL(info, input);
    });
    Outcome fromFile;
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("mesh.stl", bytes));
    read(fromFile, [&](STLFileInfo& info) { return readBinarySTL(info, path); });
    // Bytes that are no binary STL must be answered with false, never with an exception.
    fuzz::check(!fromMemory.threw && !fromFile.threw, "a binary STL read threw");
    fuzz::check(fromMemory.ok == fromFile.ok, "memory and file reads answer apart");
    fuzz::check(fromMemory.mesh.ends == fromFile.mesh.ends, "memory and file reads end apart");
    // Holds for refused input as well: both reads must have delivered the same facets before
    // giving up.
    fuzz::check(fuzz::samePositions(fromMemory.mesh.facets, fromFile.mesh.facets),
                "memory and file reads give other facets");
    // Ties the answer to the sink: true needs exactly one end, and false must not come with
    // exactly one. A read that answers true with ends at 0 or 2 fails here.
    fuzz::check(fromMemory.ok == (fromMemory.mesh.ends == 1), "a read answered apart from its end");
    if (!fromMemory.ok) {
        return 0;
    }

    facettest::MemoryOutput written;
    BinarySTLWriter writer(&written);
    // The operands run from left to right, so the file is begun before the facets and ended after
    // them; written.bytes is used only once all three have answered true.
    fuzz::check(writer.begin() &&
                    writer.addFacets(fromMemory.mesh.facets.data(), fromMemory.mesh.facets.size()) &&
                    writer.end(),
                "a mesh read could not be written");
    Outcome again;
    read(again, [&](STLFileInfo& info) {
        streamtest::MemorySource input{std::string(written.bytes)};
        return readBinarySTL(info, input);
    });
    fuzz::check(again.ok, "a written mesh does not read back");
    // Compared directly with the first mesh, without a second writing as for text: binary STL
    // stores coordinates as 32-bit floats, so no decimal rounding comes between.
    fuzz::check(fuzz::samePositions(again.mesh.facets, fromMemory.mesh.facets),
                "a written mesh reads back with other positions");
    return 0;
}
