#include "qor/ui/manager/ParametersImport.h"

#include <string>
#include <utility>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "base/xml/DocumentInformation.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "qor/Product.h"
#include "qor/document/ParametersDocument.h"
#include "qor/document/ReplacedValues.h"
#include "qor/parameters/Parameters.h"

namespace {

const Message IMPORT_TITLE = "Import parameters from document";
const Message PARAMETERS_FILTER = "Parameters (*.param.xml)";
const Message NOT_PARAMETERS = "The selected document is not a parameter document.";
const Message IMPORT_FAILED = "Failed to import parameters from document.";

void showImportError(platform::ui::WindowHandle owner, const Message& text) {
    mfcutil::widgets::showErrorMessage(owner, getMessageText(IMPORT_TITLE), getMessageText(text));
}

// The namespace of the document's root element; invalid when the file cannot
// be read as XML up to its root.
Validified<std::u16string> rootNamespace(const std::u16string& path) {
    try {
        const Validified<std::pair<std::u16string, std::u16string>> information =
            getDocumentInformation(path);
        if (information.isValid()) {
            return information->second;
        }
    } catch (...) {
    }
    return {};
}

}  // namespace

Validified<Parameters> importParametersFromDocument(platform::ui::WindowHandle owner, int32_t unit) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui",
                                        RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    mfcutil::widgets::OpenFileDialog dialog;
    dialog.owner = owner;
    dialog.title = getMessageText(IMPORT_TITLE);
    dialog.folder = key.getText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE)).valueOr(u"");
    dialog.addFilter(getMessageText(PARAMETERS_FILTER), u"*.param.xml");
    dialog.selectedFilterDescription = getMessageText(PARAMETERS_FILTER);
    dialog.defaultExtension = u"xml";
    dialog.options = mfcutil::widgets::OpenFileDialog::FILE_MUST_EXIST;
    if (!dialog.run()) {
        return {};
    }
    // Kept as soon as a file is chosen, whatever the file turns out to be.
    key.setText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE), dialog.folder);

    const Validified<std::u16string> namespaceURI = rootNamespace(dialog.path);
    if (!namespaceURI.isValid()) {
        showImportError(owner, IMPORT_FAILED);
        return {};
    }
    if (*namespaceURI != getParametersNamespace()) {
        showImportError(owner, NOT_PARAMETERS);
        return {};
    }
    Parameters parameters;
    bool read = false;
    const ReplacedValues replaced;
    try {
        // A document holds the entries it was written with; those a later
        // version added come from the built-in set of its strategy, without
        // which no operation can be made of it.
        read = readParametersFromFile(dialog.path, unit, parameters) &&
               parameters.contains(ParameterID::STRATEGY);
        if (read) {
            const Parameters document = parameters;
            parameters.addDefaults(parameters.get<Strategy::Type>(ParameterID::STRATEGY),
                                   static_cast<Unit>(unit), false);
            // The operation made of the set takes its tool: the one the
            // document describes, not a blank record.
            readToolFromFile(dialog.path, parameters.tool);
            // A length the document keeps only as a percentage of the tool's
            // diameter is the built-in set's until it is taken from the tool,
            // as the pages take it.
            ToolSpecification sized = parameters.tool;
            sized.setUnit(unit);
            parameters.updateAbsoluteValues(sized.diameter, document);
        }
    } catch (...) {
        read = false;
    }
    if (!read) {
        showImportError(owner, IMPORT_FAILED);
        return {};
    }
    // What the document gave that could not be taken, one line each.
    if (!replaced.lines().empty()) {
        std::u16string text;
        for (const std::u16string& line : replaced.lines()) {
            text += (text.empty() ? u"" : u"\n") + line;
        }
        mfcutil::widgets::showWarningMessage(owner, getMessageText(IMPORT_TITLE), text);
    }
    return Validified<Parameters>(std::move(parameters));
}
