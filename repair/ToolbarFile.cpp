/*
 * Adds two toolbars to the host's toolbar file. updateToolbarFile checks that the file lies inside
 * the installation, backs it up, reads it whole, lets addToolbars edit the text in memory and
 * writes the result back only if something was added. No failure reaches the caller.
 */
#include "repair/ToolbarFile.h"

#include <exception>

#include "base/system/File.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "repair/InstallationFolder.h"
#include "standins/mastercam/InstallationLayout.h"

namespace {

// The new toolbars go directly in front of this text; a file without it is left alone.
constexpr std::string_view kMarker = "TB_STATES START";

// The block below must begin with exactly this text, since finding it is how a later run knows the
// toolbar is there.
constexpr std::string_view kCompactHeader = "TOOLBAR START EDIT \"VARNO Lumaro (Compact)\"";
constexpr std::string_view kCompactBlock =
    "TOOLBAR START EDIT \"VARNO Lumaro (Compact)\"\r\n"
    "FUNCTION varno_integration.qorhook m_main\r\n"
    "FUNCTION varno_integration.qorhook m_verify\r\n"
    "FUNCTION varno_integration.qorhook m_backplot\r\n"
    "TOOLBAR END\r\n"
    "\r\n";

// The closing quote matters: without it this text would also match the compact toolbar's header,
// and the full toolbar would not be added after the compact one.
constexpr std::string_view kFullHeader = "TOOLBAR START EDIT \"VARNO Lumaro\"";
constexpr std::string_view kFullBlock =
    "TOOLBAR START EDIT \"VARNO Lumaro\"\r\n"
    "FUNCTION varno_integration.qorhook m_main\r\n"
    "FUNCTION varno_integration.qorhook m_create_pocket_2d\r\n"
    "FUNCTION varno_integration.qorhook m_create_adaptive_clearing_2d\r\n"
    "FUNCTION varno_integration.qorhook m_create_pocket\r\n"
    "FUNCTION varno_integration.qorhook m_create_adaptive_clearing\r\n"
    "FUNCTION varno_integration.qorhook m_create_horizontal_clearing\r\n"
    "FUNCTION varno_integration.qorhook m_create_contour\r\n"
    "FUNCTION varno_integration.qorhook m_create_pencil\r\n"
    "FUNCTION varno_integration.qorhook m_create_scallop\r\n"
    "FUNCTION varno_integration.qorhook m_create_radial\r\n"
    "FUNCTION varno_integration.qorhook m_create_spiral\r\n"
    "FUNCTION varno_integration.qorhook m_create_parallel\r\n"
    "FUNCTION varno_integration.qorhook m_create_parallel_roughing\r\n"
    "FUNCTION varno_integration.qorhook m_create_morph\r\n"
    "FUNCTION varno_integration.qorhook m_verify\r\n"
    "FUNCTION varno_integration.qorhook m_backplot\r\n"
    "TOOLBAR END\r\n"
    "\r\n";

// The whole file when it can be opened unshared and is below the limit.
std::optional<std::string> readToolbarFile(const std::u16string& path) {
    File file;
    // Sharing mode 0 refuses the file while another program has it open.
    if (file.open(path, kFileAccessRead, 0) != 0) {
        return std::nullopt;
    }
    const uint64_t size = file.getSize();
    if (size >= kToolbarFileLimit) {
        return std::nullopt;
    }
    std::string content(size, '\0');
    size_t done = 0;
    // A read may deliver less than was asked for, so it repeats until the buffer is full. A count
    // of zero means the file ended early; the half-filled text is dropped, as it would otherwise
    // be written back with zero bytes at its end.
    while (done < content.size()) {
        FileTransfer transfer = file.read(content.data() + done, uint32_t(content.size() - done));
        if (transfer.error != 0 || transfer.count == 0) {
            return std::nullopt;
        }
        done += transfer.count;
    }
    return content;
}

}  // namespace

std::optional<std::string> addToolbars(std::string_view content) {
    const size_t marker = content.find(kMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    std::string edited(content);
    bool changed = false;
    if (edited.find(kCompactHeader) == std::string::npos) {
        edited.insert(marker, kCompactBlock);
        changed = true;
    }
    if (edited.find(kFullHeader) == std::string::npos) {
        // The offset still holds after the first insertion, as that was made at the same place.
        // With the marker at 100, the compact block goes in at 100 and the full block then pushes
        // it back, giving full, compact, marker.
        edited.insert(marker, kFullBlock);
        changed = true;
    }
    if (!changed) {
        // Nothing to add answers the same as a missing marker, so the caller does not rewrite an
        // unchanged file.
        return std::nullopt;
    }
    return edited;
}

void updateToolbarFile(const std::u16string& hookFolder, const InstallationFolder& installation) {
    try {
        using namespace mastercam::installation;
        const std::u16string path =
            combinePath(combinePath(hookFolder, kConfigFolderFromAddIns), kToolbarFile);
        if (!installation.contains(path)) {
            return;
        }
        // Copied before the edit, so that the backup holds the text as this run found it.
        replaceFileWithCopy(path, path + u".bak");  // a missing toolbar file leaves no backup
        const std::optional<std::string> content = readToolbarFile(path);
        if (!content) {
            return;
        }
        if (const std::optional<std::string> edited = addToolbars(*content)) {
            replaceFile(path, *edited);
        }
    } catch (const std::exception&) {
        // Whatever fails here leaves the host's file as it was.
    }
}
