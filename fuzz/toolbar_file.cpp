// The host's toolbar file: whatever it holds, the installer's update leaves a
// backup of it as it was and the file either as it was (no marker, both
// toolbars there, or too large) or with the missing toolbars inserted before
// the first marker and nothing else changed. Inserting is idempotent.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "repair/InstallationFolder.h"
#include "repair/ToolbarFile.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content = fuzz::text(data, size);
    const std::optional<std::string> edited = addToolbars(content);
    if (edited) {
        const size_t marker = content.find("TB_STATES START");
        fuzz::check(marker != std::string_view::npos, "toolbars inserted without a marker");
        fuzz::check(edited->size() > content.size() &&
                        edited->compare(0, marker, content.substr(0, marker)) == 0 &&
                        std::string_view(*edited).substr(edited->size() - (content.size() - marker)) ==
                            content.substr(marker),
                    "more than the toolbars changed");
        fuzz::check(!addToolbars(*edited), "inserting the toolbars twice changes the file again");
    }

    const std::filesystem::path host = fuzz::scratchFolder() / "host";
    std::filesystem::create_directories(host / "Chooks");
    std::filesystem::create_directories(host / "config");
    const std::filesystem::path toolbar = host / "config" / "mastercam.mtb";
    std::filesystem::remove(host / "config" / "mastercam.mtb.bak");
    {
        std::ofstream out(toolbar, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
    }
    updateToolbarFile(fromUTF8((host / "Chooks").string()), InstallationFolder(fromUTF8(host.string())));
    fuzz::check(readFile(host / "config" / "mastercam.mtb.bak") == content,
                "the backup is not the file as it was");
    const bool changes = edited && content.size() < kToolbarFileLimit;
    fuzz::check(readFile(toolbar) == (changes ? *edited : std::string(content)),
                "the file was not updated so");
    return 0;
}
