// Binary STL: the same bytes read from memory and from a file give the same
// mesh, and a mesh read, written and read again keeps every position.

#include "base/CodePage.h"
#include "fuzz/FuzzMesh.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"

namespace {

struct Outcome {
    bool ok = false;
    bool threw = false;
    fuzz::MeshSink mesh;
};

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
        fuzz::MemoryInput input(bytes);
        return readBinarySTL(info, input);
    });
    Outcome fromFile;
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("mesh.stl", bytes));
    read(fromFile, [&](STLFileInfo& info) { return readBinarySTL(info, path); });
    fuzz::check(!fromMemory.threw && !fromFile.threw, "a binary STL read threw");
    fuzz::check(fromMemory.ok == fromFile.ok, "memory and file reads answer apart");
    fuzz::check(fromMemory.mesh.ended == fromFile.mesh.ended, "memory and file reads end apart");
    fuzz::check(fromMemory.mesh.samePositions(fromFile.mesh), "memory and file reads give other facets");
    fuzz::check(fromMemory.ok == fromMemory.mesh.ended, "a read answered apart from its end");
    if (!fromMemory.ok) {
        return 0;
    }

    fuzz::MemoryOutput written;
    BinarySTLWriter writer(&written);
    fuzz::check(writer.begin() &&
                    writer.addFacets(fromMemory.mesh.facets.data(), fromMemory.mesh.facets.size()) &&
                    writer.end(),
                "a mesh read could not be written");
    Outcome again;
    read(again, [&](STLFileInfo& info) {
        fuzz::MemoryInput input(written.bytes);
        return readBinarySTL(info, input);
    });
    fuzz::check(again.ok, "a written mesh does not read back");
    fuzz::check(again.mesh.samePositions(fromMemory.mesh), "a written mesh reads back with other positions");
    return 0;
}
