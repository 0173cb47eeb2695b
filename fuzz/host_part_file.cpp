// The host's part file and its mesh file: any bytes load or fail with a
// PartFileError, and a part that loaded saves and loads again. The input is the
// part file, followed after a line "@mesh" by the mesh file beside it.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/PartFileError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    constexpr std::string_view MARKER = "\n@mesh\n";
    const size_t split = input.find(MARKER);
    const std::string path = fuzz::writeScratchFile("part.json", input.substr(0, split));
    fuzz::writeScratchFile("part.json.meshes.stl", split == std::string_view::npos
                                                       ? std::string_view()
                                                       : input.substr(split + MARKER.size()));

    mastercam::control::HostScope host;
    try {
        mastercam::control::loadPartFile(path);
    } catch (const mastercam::PartFileError&) {
        return 0;
    }
    const std::string again = (fuzz::scratchFolder() / "again.json").string();
    try {
        mastercam::control::savePartFile(again);
        mastercam::control::HostScope reader;
        mastercam::control::loadPartFile(again);
    } catch (const mastercam::PartFileError&) {
        fuzz::check(false, "a part that loaded does not save and load again");
    }
    return 0;
}
