#pragma once
// Lets the user pick a parameters document and reads the parameter set it
// holds. The folder of the last choice is kept under the add-in's "ui" key,
// shared with the other dialogs that import and export documents.

#include <cstdint>

#include "base/Validified.h"
#include "platform/ui/core/Types.h"

class Parameters;

// The value under the product key's "ui" subkey that holds the folder last
// used to import or export a document.
inline constexpr char16_t IMPORT_EXPORT_FOLDER_VALUE[] = u"import and export folder";

// Modal, interface thread. Valid with the set read in `unit` (0 inches,
// 1 millimetres); invalid when the user cancels or the file is refused (after
// an error box over `owner`, or over the desktop for a null owner).
Validified<Parameters> importParametersFromDocument(platform::ui::WindowHandle owner, int32_t unit);
