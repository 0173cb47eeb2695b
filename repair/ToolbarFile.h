#pragma once
// The add-in's two toolbars in the host's toolbar file ("mastercam.mtb" in the
// host's "config" folder beside its add-in folder). The file is handled as
// bytes: the toolbars are inserted as whole blocks of CR LF lines directly before
// the first "TB_STATES START" marker when their first lines are missing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class InstallationFolder;

// Files of this size or larger are left alone.
inline constexpr size_t kToolbarFileLimit = 0x100000;

// The content with the missing toolbars inserted (the full toolbar before the
// compact one when both are missing); nothing when it needs no change or has
// no marker.
std::optional<std::string> addToolbars(std::string_view content);

// Refreshes the toolbar file's backup ("<file>.bak") from the file as it stands
// and inserts the missing toolbars. Any failure ends the step without a word;
// the file is only ever replaced whole. A toolbar file that lies outside
// `installation` (through a link) is not touched, nor is its backup written.
void updateToolbarFile(const std::u16string& hookFolder, const InstallationFolder& installation);
